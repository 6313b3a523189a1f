#include "ui/command_line_request.h"

#include <boost/program_options.hpp>

namespace po = boost::program_options;

CommandLineRequest ParseCommandLine(const std::vector<std::wstring>& args) {
    CommandLineRequest request;
    if (args.size() < 2) return request;
    const std::vector<std::wstring> tokens(args.begin() + 1, args.end());

    // The switches count wherever they stand, whatever else the line holds: a parse that knows
    // only them and lets every other option by. Only whole options count; a path or value that
    // holds their letters does not.
    try {
        po::options_description switches;
        switches.add_options()("native-skin", "no skins")("no-langs", "no language libraries");
        for (const auto& option : po::wcommand_line_parser(tokens)
                                      .options(switches)
                                      .allow_unregistered()
                                      .run()
                                      .options) {
            if (option.unregistered) continue;
            request.nativeSkin |= option.string_key == "native-skin";
            request.noLangs |= option.string_key == "no-langs";
        }
    } catch (const std::exception&) {
        request.nativeSkin = request.noLangs = false;
    }

    // The options proper. "--no-langs" is not among them, so it fails this parse as any option
    // that is not declared does: no files, no preset.
    try {
        po::options_description options("Options", 80, 40);
        options.add_options()("native-skin", "no skins")("out-format", po::wvalue<std::wstring>(),
                                                         "preset name")(
            "convert-files", po::wvalue<std::vector<std::wstring>>()->multitoken(),
            "files to convert");
        // Without positional options declared, bare tokens are parsed and then left out by store().
        po::variables_map values;
        po::store(po::wcommand_line_parser(tokens).options(options).run(), values);
        if (values.count("convert-files"))
            request.paths = values["convert-files"].as<std::vector<std::wstring>>();
        if (values.count("out-format")) request.outFormat = values["out-format"].as<std::wstring>();
    } catch (const std::exception&) {
        request.paths.clear();
        request.outFormat.clear();
    }
    return request;
}
