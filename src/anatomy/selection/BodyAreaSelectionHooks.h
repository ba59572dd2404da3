#pragma once
// What the body-area selection needs of the document, which lives in an
// area above anatomy: the document fills these when it makes the form. A
// form without hooks still works through its pages; "Finish" then only
// logs and hides the form, as it does without a scene controller.
#include <cstdint>
#include <functional>

// The tumour-mode values the document keeps for the scene it starts.
struct TumorModeChoice {
    std::int32_t globalRiskUid = 0;
    std::int32_t targetUid = -1;
    // 0 left, 1 right, 2 midline, -1 none.
    std::int32_t dataOrientation = -1;
    // 0 male, 1 female.
    std::int32_t targetSex = 0;

    friend bool operator==(const TumorModeChoice&, const TumorModeChoice&) = default;
};

struct BodyAreaSelectionHooks {
    // Whether body area n's data package is installed.
    std::function<bool(int n)> isBodyAreaAvailable;
    // Writes the choice into the document and starts the scene of the body
    // area. Main thread.
    std::function<void(int bodyArea, const TumorModeChoice& choice)> startTumorMode;
    // Selects a structure and asks for its information page. Any thread.
    std::function<void(std::int32_t uid)> setSelectedElement;
};
