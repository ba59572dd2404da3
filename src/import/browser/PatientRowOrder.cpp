#include "import/browser/PatientRowOrder.h"

#include <optional>
#include <string>
#include <typeinfo>

#include "gui/widgets/Label.h"
#include "import/studies/PatientSummary.h"

namespace {

struct RowKeys {
    std::string id, info, date;
};

// The three label texts, lower-cased; none when the control is not a row
// or lacks one of the labels.
std::optional<RowKeys> KeysOf(const Control::ControlPtr& item) {
    // A plain cast: sorting compares every pair of rows at each layout, and
    // a shared pointer's count would be touched twice per comparison. A row
    // of exactly this class, as every list holds, is told by its type alone,
    // which costs far less than the search of a dynamic cast.
    const Control* control = item.get();
    const auto* row = control && typeid(*control) == typeid(PatientSummary)
                          ? static_cast<const PatientSummary*>(control)
                          : dynamic_cast<const PatientSummary*>(control);
    if (!row || !row->patientId || !row->patientInfo || !row->archiveDate) return std::nullopt;
    return RowKeys{row->patientId->GetText().ToLower(), row->patientInfo->GetText().ToLower(),
                   row->archiveDate->GetText().ToLower()};
}

enum class Key { Id, Info, DateNewestFirst };

// True when a is before b by the keys in turn; the shared rules for rows
// lacking a label come first.
template <Key... keys>
bool Before(const Control::ControlPtr& a, const Control::ControlPtr& b) {
    if (a == b) return false;
    const std::optional<RowKeys> ka = KeysOf(a);
    if (!ka) return false;
    const std::optional<RowKeys> kb = KeysOf(b);
    if (!kb) return true;
    std::optional<bool> decided;
    const auto step = [&](Key key) {
        if (decided) return;
        const std::string *x = nullptr, *y = nullptr;
        switch (key) {
            case Key::Id: x = &ka->id, y = &kb->id; break;
            case Key::Info: x = &ka->info, y = &kb->info; break;
            case Key::DateNewestFirst: x = &kb->date, y = &ka->date; break;
        }
        if (*x != *y) decided = *x < *y;
    };
    (step(keys), ...);
    return decided.value_or(false);
}

}  // namespace

bool ComparePatientRows(const Control::ControlPtr& a, const Control::ControlPtr& b) {
    return Before<Key::Id, Key::Info, Key::DateNewestFirst>(a, b);
}

bool ComparePatientRowsByDate(const Control::ControlPtr& a, const Control::ControlPtr& b) {
    return Before<Key::DateNewestFirst, Key::Id, Key::Info>(a, b);
}

bool ComparePatientRowsByID(const Control::ControlPtr& a, const Control::ControlPtr& b) {
    return Before<Key::Id>(a, b);
}

bool ComparePatientRowsByInfo(const Control::ControlPtr& a, const Control::ControlPtr& b) {
    return Before<Key::Info>(a, b);
}
