// Running a program with arguments and collecting what it prints.
#pragma once

#include <string>
#include <vector>

namespace textsearch::testing {

struct ProgramOutcome {
    int exitCode;  // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (UTF-8) and no shell in between.
ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace textsearch::testing
