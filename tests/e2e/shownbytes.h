// Bytes for a failure message, each control byte as \xNN.
#pragma once
#include <string>

std::string shownBytes(const std::string& bytes);
