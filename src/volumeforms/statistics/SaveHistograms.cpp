// The statistics form's JSON export: the document built as a property tree
// and written with Boost's JSON writer, pretty-printed.
#include "volumeforms/statistics/SaveHistograms.h"

#include <fstream>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/Button.h"
#include "volume/elements/Element.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/VolumeStatisticsForm.h"

namespace {

using boost::property_tree::ptree;

// Every leaf is a string. Doses and figures keep all 17 significant digits
// of a double, as the writer's own stream would give them, in the C locale
// whatever the process locale is.
void AddNumber(ptree& tree, const char* key, double value) { tree.add(key, std::string(String::Format("%.17g", value))); }

void AddInteger(ptree& tree, const char* key, long long value) { tree.add(key, std::to_string(value)); }

double FirstKey(const std::map<double, double>& map) { return map.empty() ? 0.0 : map.begin()->first; }

double LastKey(const std::map<double, double>& map) { return map.empty() ? 0.0 : map.rbegin()->first; }

ptree StructureTree(const Element* structure) {
    ptree tree;
    tree.add("name", std::string(structure ? structure->GetName() : String()));
    AddInteger(tree, "id", structure ? structure->GetUid() - StatisticsExport::IdOffset : 0);
    tree.add("color", std::string(structure ? structure->GetColor().ToHex() : String()));
    AddNumber(tree, "volume", structure ? structure->GetVolume() : 0.0);
    return tree;
}

ptree RecordTree(const DoseVolumeHistogram& record, const std::vector<double>& doses) {
    ptree tree;
    tree.add_child("structure", StructureTree(record.structure));
    AddNumber(tree, "mean", record.mean);
    AddNumber(tree, "stddev", record.stddev);
    AddNumber(tree, "bin_size", record.binSize);
    AddNumber(tree, "bin_count", record.binCount);
    AddNumber(tree, "voxel_count", record.voxelCount);
    AddNumber(tree, "volume", record.volume);
    AddNumber(tree, "minimum_cumulative", FirstKey(record.cumulative));
    AddNumber(tree, "maximum_cumulative", LastKey(record.cumulative));
    AddNumber(tree, "minimum_differential", FirstKey(record.differential));
    AddNumber(tree, "maximum_differential", LastKey(record.differential));
    ptree samples;
    for (const double dose : doses) {
        ptree sample;
        sample.put_value(std::string(String::Format("%.5lf", record.CumulativeAt(dose))));
        // Unnamed children: the writer makes them an array.
        samples.push_back({"", sample});
    }
    tree.add_child("cumulative", samples);
    return tree;
}

}  // namespace

namespace StatisticsExport {

String FileName(const String& chosen) {
    return chosen.find("json") == std::string::npos ? String(chosen + ".json") : chosen;
}

std::vector<double> SampleDoses(double maximumDose) {
    std::vector<double> doses;
    for (int i = 0; i < SampleSteps; ++i) doses.push_back(i * maximumDose / SampleSteps);
    // Exactly M, whatever the rounding of 100 * M / 100.
    doses.push_back(maximumDose);
    return doses;
}

std::string DocumentText(const std::vector<std::shared_ptr<DoseVolumeHistogram>>& records, double maximumDose) {
    ptree document;
    AddInteger(document, "histograms", static_cast<long long>(records.size()));
    AddNumber(document, "minimum_dose", 0.0);
    AddNumber(document, "maximum_dose", maximumDose);
    AddNumber(document, "dose_increment", maximumDose / SampleSteps);
    const std::vector<double> doses = SampleDoses(maximumDose);
    ptree array;
    for (const std::shared_ptr<DoseVolumeHistogram>& record : records)
        if (record) array.push_back({"", RecordTree(*record, doses)});
    // A second member of the same name, after the count: added, not put,
    // which would replace the count.
    document.add_child("histograms", array);
    std::ostringstream text;
    boost::property_tree::write_json(text, document, true);
    return text.str();
}

}  // namespace StatisticsExport

bool VolumeStatisticsForm::WriteDocument(const String& file, double maximumDose) {
    const std::string text = StatisticsExport::DocumentText(histograms, maximumDose);
    std::ofstream out(ToNativePath(file), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    return bool(out);
}

void VolumeStatisticsForm::SaveHistograms(String path) {
    buttonSave->disabled = false;
    const String file = StatisticsExport::FileName(path);
    if (!histogramView) return;
    const double maximumDose = histogramView->GetRanges().maximumDose;
    if (!(maximumDose > 0.0)) return;
    bool written = false;
    {
        std::lock_guard hold(lock);
        if (histograms.empty()) return;
        written = WriteDocument(file, maximumDose);
    }
    if (written) return;
    // Said outside the form's lock: the message form takes its own lock and
    // DrawLock.
    Log("Unable to write " + file, true);
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage("Save DVH(s)", "Unable to write " + file);
}
