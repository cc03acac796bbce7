#pragma once
// Condition groups of scene controllers: a group of single conditions, each
// comparing the value of one watched object with one or two values.

#include "AmoObject.h"
#include "AmoValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AmoSingleCondition {
public:
    // Condition and trigger types; between, inside and outside compare with two values.
    enum CONDITION : std::uint8_t {
        Equal = 1,
        NotEqual = 2,
        Between = 3,
        Greater = 4,
        Less = 5,
        Inside = 6,
        Outside = 7,
        Changed = 10,
        ChangedTo = 11,
        Update = 12,
    };
    enum OPERATOR : std::uint8_t { AND = 1, OR = 2 };

    // "equal", "notEqual", "between", "greater", "less", "inside", "outside",
    // "changed", "changedTo", "update"; none for any other text.
    static std::optional<CONDITION> ConditionTypeFromString(std::string_view text);
    static std::optional<CONDITION> TriggerTypeFromString(std::string_view text);
    // "and", "or".
    static std::optional<OPERATOR> OperatorTypeFromString(std::string_view text);
    static std::optional<std::string> ConditionTypeToString(CONDITION type);
    static std::optional<std::string> TriggerTypeToString(CONDITION type);
    static std::optional<std::string> OperatorTypeToString(OPERATOR op);

    // Bracket a change of the watched object.
    void ClearDependecyTypes();
    void SetDependecyTypes();

    void SetConditionType(std::uint8_t type) { conditionType = type; }
    void SetConditionType2(std::uint8_t type) { conditionType2 = type; }
    std::uint8_t GetConditionType() const { return conditionType; }
    std::uint8_t GetConditionType2() const { return conditionType2; }

    std::uint8_t op = AND;
    AMOVALUE watched{AmoValueType_ObjectId}; // the watched object's DOM id
    AMOVALUE first;
    bool firstSet = false;
    AMOVALUE second;
    bool secondSet = false;
    // Stand-in inspection: set between ClearDependecyTypes and SetDependecyTypes.
    bool dependenciesCleared = false;

private:
    std::uint8_t conditionType = Equal;
    std::uint8_t conditionType2 = Equal;
};

class AmoCondition : public AmoObject {
public:
    static constexpr std::uint32_t Type = 458753;

    AmoCondition(std::shared_ptr<AmoDomContainer> container, std::string name, unsigned flags);
    bool IsTypeOf(std::uint32_t typeId) const override { return typeId == Type || typeId == 1; }

    std::uint8_t GetOperator() const { return op; }
    void SetOperator(std::uint8_t o) { op = o; }
    // A new single condition owned by the group; null when refused.
    AmoSingleCondition* AddSingleCondition();
    AmoSingleCondition* GetSingleCondition(std::size_t index) const;
    std::size_t GetSingleConditionCount() const { return conditions.size(); }

    // Stand-in control: AddSingleCondition gives null once this many exist.
    static inline std::size_t maxSingleConditions = 64;

private:
    std::uint8_t op = AmoSingleCondition::AND;
    std::vector<std::unique_ptr<AmoSingleCondition>> conditions;
};
