#pragma once
// The report's view of the diagnostic information: the headings, tabs and
// tab pairs live in the reference-data tables (their order values and shown
// flags under those tables' lock); these are the operations the report
// form, its rows and the VR report use on them. A DiagHeader is a copy of
// a heading's identity; its order and enabled flag are always read and
// written through the table, so every thread sees one value.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/text/String.h"

struct DiagHeader {
    // The order of an id without a heading.
    static constexpr std::int32_t MissingOrder = 2147483647;

    std::int32_t id = 0;
    // As the file holds it, untrimmed.
    String name;

    static std::optional<DiagHeader> Find(std::int32_t id);
    // False for an id without a heading.
    static bool IsEnabled(std::int32_t id);
    static void SetEnabled(std::int32_t id, bool enabled);
    // MissingOrder for an id without a heading.
    static std::int32_t GetOrder(std::int32_t id);
    // Nothing for an id without a heading.
    static void SetOrder(std::int32_t id, std::int32_t order);
    // Whether any heading has this order.
    static bool IsOrderTaken(std::int32_t order);
};

struct DiagTab {
    std::int32_t id = 0;
    String name;
    String tooltip;
    bool selectedAtStart = false;

    // Ascending id order.
    static std::vector<DiagTab> All();
    static bool ShowsHeading(std::int32_t tabId, std::int32_t headingId);
};
