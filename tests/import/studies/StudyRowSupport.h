#pragma once
// What the study row tests share: studies filed from generated folders, in
// the order given (a study lists its series in filing order), and the
// window point at the middle of a control placed anywhere below the root.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/Control.h"
#include "import/support/DicomFixtures.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"

namespace studiestest {

// A study filed from the folders' files, with the directory that keeps it.
struct FiledStudy {
    DicomDirectory::Pointer directory;
    ImportDicomStudy::Pointer study;
};

// Every file of each folder in turn (each folder's files by name) into one
// directory, whose only patient must hold exactly one study.
inline FiledStudy FileStudy(const std::vector<std::string>& folders) {
    std::vector<String> files;
    for (const std::string& folder : folders)
        for (const String& file : importtest::FixtureFiles(folder)) files.push_back(file);
    FiledStudy filed;
    filed.directory = importtest::FiledDirectory(files);
    const auto patients = filed.directory->GetPatients();
    EXPECT_EQ(patients.size(), 1u);
    if (patients.size() == 1 && patients[0]->GetStudyCount() == 1) filed.study = patients[0]->GetStudies()[0];
    EXPECT_TRUE(filed.study);
    return filed;
}

// The series of the study with that Modality; empty when there is none.
inline ImportDicomSeries::Pointer SeriesOfModality(const ImportDicomStudy& study, const std::string& modality) {
    for (const ImportDicomSeries::Pointer& series : study.GetSeries())
        if (series->GetTag(DicomTags::Modality) == modality) return series;
    return nullptr;
}

// The window position of a control's middle: its left and top summed over
// the chain from the root down.
inline std::pair<int, int> Middle(const std::shared_ptr<Control>& root, const std::shared_ptr<Control>& target) {
    Control::Chain chain;
    Control::GetAncestors(root, target, chain);
    int x = 0, y = 0;
    for (const Control::ControlPtr& control : chain)
        if (control != root) {
            x += control->left;
            y += control->top;
        }
    EXPECT_FALSE(chain.empty()) << target->name << " is not below the root";
    return {x + target->width / 2, y + target->height / 2};
}

}  // namespace studiestest
