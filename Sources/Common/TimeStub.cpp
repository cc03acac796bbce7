// Placeholder until the time values arrive.
