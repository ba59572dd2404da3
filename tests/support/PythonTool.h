#pragma once
// Runs the independent Python readers and writers of tests/tools/ with
// Debian's interpreter (the one the install script gives the packages to; a
// python3 earlier on the search path may lack them).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/FileText.h"
#include "support/PythonInterpreter.h"

namespace testsupport {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// tests/tools/<script> with the arguments (already quoted as the shell
// needs), input on stdin; stdout is the output.
inline ToolRun RunPythonTool(const std::string& script, const std::string& arguments, const std::string& input = "") {
    const std::string python = PythonInterpreter();
    const std::string stem = "tool-" + std::to_string(getpid());
    const std::string inputPath = stem + "-input", outputPath = stem + "-output";
    std::ofstream(inputPath, std::ios::binary | std::ios::trunc) << input;
    const std::string line = python + " '" VELKORA_TEST_TOOLS_DIR "/" + script + "' " + arguments + " < " +
                             inputPath + " > " + outputPath;
    const int status = std::system(line.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = ReadFileText(outputPath);
    std::remove(inputPath.c_str());
    std::remove(outputPath.c_str());
    return run;
}

}  // namespace testsupport
