#pragma once
// Tests that script the file dialogs: each starts from an empty script and
// leaves one behind, so no watcher of a finished test is ever called.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/dialogs/FileDialogs.h"

namespace platformtest {

// A literal's text with its inner NULs, as dialog filters hold them: every
// byte but the NUL that ends the literal.
template <std::size_t N>
std::string WithNuls(const char (&text)[N]) {
    return std::string(text, N - 1);
}

class ScriptedDialogs : public ::testing::Test {
protected:
    void SetUp() override { platform::UseScriptedFileDialogs(); }
    void TearDown() override { platform::UseScriptedFileDialogs(); }
};

}  // namespace platformtest
