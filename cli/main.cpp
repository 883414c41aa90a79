// vellumark-cli: the stamp of the Vellumark window from scripts, file
// managers, servers and many machines, without a display.

#include "cli/CommandMain.h"

int main(int argc, char** argv)
{
    return vellumark::cli::RunCommand(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
