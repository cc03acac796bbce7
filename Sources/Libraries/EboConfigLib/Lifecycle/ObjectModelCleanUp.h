#pragma once
// The steps of the object model's clean-up between projects: project-level
// objects go, marked channels and components are reset or deleted.

class AmoApplications;
class AmoDevices;
class AmoDOM;
class AmoRoot;
class AmoTypedElement;

namespace Lurn {

class IBasePlatform;

// Project-level objects below the root.
void DeleteObjectReferences(AmoRoot& root);
void DeleteChannelReferences(AmoRoot& root);
void DeleteChannelConnectors(AmoRoot& root);
void DeleteChannelMappings(AmoRoot& root);
void DeleteProjectParts(AmoRoot& root);
void DeleteTypedElements(AmoRoot& root);
void DeleteChannelViews(AmoRoot& root);
void DeleteApplications(AmoApplications& applications);

// Channels and components that a project marked.
void ResetChannels(IBasePlatform& platform, AmoDOM& dom, AmoDevices& devices);
void ResetComponents(AmoDOM& dom, AmoDevices& devices, AmoRoot& root);
void RemoveComponentsFromTypedElement(AmoTypedElement& typedElement);

} // namespace Lurn
