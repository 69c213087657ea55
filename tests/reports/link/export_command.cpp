// The command-line export linked alone, as "palvorin-reports export" is, on the export library
// only: what its binary loads shows what the export links.
#include "ExportCommand.h"

int main(int argc, char **argv)
{
    return ExportCommand::main(argc, argv);
}
