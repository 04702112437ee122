#pragma once
// Reads an operator's secret for the server's operator command: from the terminal
// without echo, asked twice, or as one line of standard input when that is not a
// terminal (scripts pipe it in). Never from the command line, where any user of the
// machine could read it.
#include <string>

namespace rg::app {

// Raises Exception when the two answers differ or nothing could be read.
std::string ReadNewSecret();

}  // namespace rg::app
