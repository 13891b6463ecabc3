// halyard: the outside converter of the statement files.
//   halyard 2 "<YMDATE2>|<csv>|<FGSTIN>"   the GSTR-3B sheet -> GSTR3B_<MMYYYY>.json beside it, read
//                                          through the "GST3B" layout rows of the program folder's
//                                          gstr1h (the folder halyard is installed in)
//   halyard 0|<YMDATE2>|<folder>|<FGSTIN>  the ANX-1 section files <section>_<MM>.csv of the folder
//                                          -> <NORML|SUGAM|SAHAJ>_<MM>.json in it, the form by the
//                                          files found, read through the "ANXR1" layout rows
// Records its call in KX_STANDIN_LOG; ends with 0 when done, else 1 with the reason on stderr.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "print/standin.h"
#include "returns/anx1json.h"
#include "returns/gstr1files.h"
#include "returns/gstr3bjson.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

int gstr3b(const std::string& param) {
    const std::vector<std::string> parts = split(param, '|');
    if (parts.size() != 3 || parts[0].size() != 8) {
        std::cerr << "halyard: expected \"<yyyymmdd>|<csv file>|<GSTIN>\"\n";
        return 1;
    }
    const std::string& to = parts[0];
    const std::string& csv = parts[1];
    const fs::path host = xb::hostPath(csv);
    std::ifstream in(host, std::ios::binary);
    if (host.empty() || !in) {
        std::cerr << "halyard: cannot read " << csv << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    // The layout rows of the program folder.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string prog = ec ? std::string() : xb::dosPath(self.parent_path());
    if (prog.empty() || !xb::dbUseArea(true, prog + "\\gstr1h", "gstr1h", 1, true)) {
        std::cerr << "halyard: the program folder holds no layout table gstr1h\n";
        return 1;
    }
    const std::vector<kx::R1Cell> layout = kx::readLayout("GST3B");
    xb::dbCloseArea();
    if (layout.empty()) {
        std::cerr << "halyard: gstr1h holds no GST3B layout rows\n";
        return 1;
    }
    const std::string json = kx::gstr3bJson(text.str(), layout, parts[2], to.substr(4, 2) + to.substr(0, 4));
    const size_t slash = csv.find_last_of('\\');
    const std::string out = (slash == std::string::npos ? std::string() : csv.substr(0, slash + 1)) + "GSTR3B_" +
                            to.substr(4, 2) + to.substr(0, 4) + ".json";
    if (!xb::memoWrit(out, json, false)) {
        std::cerr << "halyard: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

// The "ANXR1" layout rows of the program folder's layout table; empty (and why) when there are none.
std::vector<kx::R1Cell> programLayout(const std::string& report) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string prog = ec ? std::string() : xb::dosPath(self.parent_path());
    if (prog.empty() || !xb::dbUseArea(true, prog + "\\gstr1h", "gstr1h", 1, true)) return {};
    std::vector<kx::R1Cell> layout = kx::readLayout(report);
    xb::dbCloseArea();
    return layout;
}

int anx1(const std::string& param) {
    // "0|yyyymmdd|folder|GSTIN": the folder is what lies between the date and the last bar.
    const size_t last = param.rfind('|');
    if (param.size() < 11 || param.compare(0, 2, "0|") != 0 || param[10] != '|' || last <= 10) {
        std::cerr << "halyard: expected \"0|<yyyymmdd>|<folder>|<GSTIN>\"\n";
        return 1;
    }
    const std::string to = param.substr(2, 8);
    const std::string folder = param.substr(11, last - 11);
    const std::string gstin = param.substr(last + 1);
    const std::string mm = to.substr(4, 2);
    std::map<std::string, std::string> files;
    for (const std::string& s : kx::anx1AllSections()) {
        const std::string name = folder + "\\" + s + "_" + mm + ".csv";
        const fs::path host = xb::hostPath(name);
        std::error_code ec;
        if (host.empty() || !fs::exists(host, ec)) continue;
        std::ifstream in(host, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        if (!in || in.bad()) {
            std::cerr << "halyard: cannot read " << name << "\n";
            return 1;
        }
        files[s] = text.str();
    }
    const std::vector<kx::R1Cell> layout = programLayout("ANXR1");
    if (layout.empty()) {
        std::cerr << "halyard: the program folder's gstr1h holds no ANXR1 layout rows\n";
        return 1;
    }
    const kx::Anx1Json doc = kx::anx1Json(files, layout, gstin, mm + to.substr(0, 4));
    if (!doc.ok) {
        std::cerr << "halyard: " << doc.why << " (" << folder << ", month " << mm << ")\n";
        return 1;
    }
    const std::string out = folder + "\\" + kx::anx1Word(doc.form) + "_" + mm + ".json";
    if (!xb::memoWrit(out, doc.json, false)) {
        std::cerr << "halyard: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kx::recordStandInCall("halyard", argc, argv);
    if (argc == 3 && std::string(argv[1]) == "2") {
        try {
            xb::initRuntime();
            return gstr3b(argv[2]);
        } catch (const std::exception& e) {
            std::cerr << "halyard: " << e.what() << "\n";
            return 1;
        }
    }
    if (argc == 2 && std::string(argv[1]).compare(0, 2, "0|") == 0) {
        try {
            xb::initRuntime();
            return anx1(argv[1]);
        } catch (const std::exception& e) {
            std::cerr << "halyard: " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "halyard: unknown call\n";
    return 1;
}
