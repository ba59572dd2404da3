#pragma once
// The tiny phantom that CTest generates (tools/phantom) and its manifest,
// the generator's own account of what it wrote, read once per test program.
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <string>

namespace phantom {

inline const std::string Dir = VELKORA_PHANTOM_DIR;

inline const boost::property_tree::ptree& Manifest() {
    static const boost::property_tree::ptree manifest = [] {
        boost::property_tree::ptree tree;
        boost::property_tree::read_json(Dir + "/phantom-manifest.json", tree);
        return tree;
    }();
    return manifest;
}

}  // namespace phantom
