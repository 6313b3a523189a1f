#include "ui/command_line_request.h"

#include <boost/program_options.hpp>

namespace po = boost::program_options;

CommandLineRequest ParseCommandLine(const std::vector<std::wstring>& args) {
    CommandLineRequest request;
    if (args.size() < 2) return request;
    try {
        po::options_description options("Options", 80, 40);
        // "--no-langs" is read by the language component from the raw command line; it is declared
        // here so that it does not fail the whole parse and drop the files.
        options.add_options()("native-skin", "no skins")("no-langs", "no language libraries")(
            "out-format", po::wvalue<std::wstring>(), "preset name")(
            "convert-files", po::wvalue<std::vector<std::wstring>>()->multitoken(), "files to convert");
        const std::vector<std::wstring> tokens(args.begin() + 1, args.end());
        // Without positional options declared, bare tokens are parsed and then left out by store().
        po::variables_map values;
        po::store(po::wcommand_line_parser(tokens).options(options).run(), values);
        if (values.count("convert-files"))
            request.paths = values["convert-files"].as<std::vector<std::wstring>>();
        if (values.count("out-format")) request.outFormat = values["out-format"].as<std::wstring>();
    } catch (const std::exception&) {
        return {};
    }
    return request;
}
