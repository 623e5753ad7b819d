// Splits captured log text into its messages by the time stamps themselves, so that messages that
// hold " : " (as many of the kernel's do) come out whole.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> logMessages(const std::string& text);
