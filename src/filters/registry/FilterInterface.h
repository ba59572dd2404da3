#pragma once
// A named image filter with typed parameters and a process callback, and
// the one process-wide registry of filters by display name.
//
// Each filter class makes one instance at start-up (its CreateInstance),
// which registers itself and lives for the rest of the process; the volume
// rows list the registered names, the filter form builds one widget per
// parameter and hands the values to the callback as text (ParameterMap).
//
// Threads: registration at start-up; GetFilterNames and Find from any
// thread, each under the registry lock, which is held only for the copy or
// the lookup and never while another lock is taken.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/text/String.h"

class Control;

// Parameter name -> value text, in byte order of the names. A name that is
// absent reads as empty text (and so parses as 0).
using ParameterMap = std::map<String, String>;

// Reads a value by name; "" when absent.
String ParameterValue(const ParameterMap& parameters, const String& name);

struct FilterParameter {
    // Type codes.
    static constexpr std::int32_t Slider = 1;
    static constexpr std::int32_t Text = 2;
    static constexpr std::int32_t CheckBox = 3;
    static constexpr std::int32_t Choice = 4;
    static constexpr std::int32_t Volume = 5;
    static constexpr std::int32_t Colour = 6;

    FilterParameter(String nameValue, String descriptionValue, std::int32_t typeValue, String defaultText,
                    std::vector<String> optionList);

    // The label text and key in the map; "Input" gets the volume the user
    // started from as its default.
    String name;
    // Tooltip of the label and of the value widget.
    String description;
    std::int32_t type;
    String defaultValue;
    std::vector<String> options;
    // The value widget the filter form built last; empty until then.
    std::shared_ptr<Control> widget;
};

class FilterInterface {
public:
    using Callback = std::function<void(ParameterMap)>;

    explicit FilterInterface(String displayName);
    // Filters live for the whole process and are never deleted through this
    // type.
    virtual ~FilterInterface() = default;
    FilterInterface(const FilterInterface&) = delete;
    FilterInterface& operator=(const FilterInterface&) = delete;

    // Called by FilterForm::SetFilter with the form lock held, after the
    // widgets are built and before the form is laid out. Nothing by default.
    virtual void OnWidgetsCreated() {}

    // Inserts the pair unless the name is present: the first registration
    // wins.
    static void Register(const String& name, FilterInterface* filter);
    // Every registered name, ascending byte order.
    static std::vector<String> GetFilterNames();
    // The filter of exactly that name (case-sensitive), or null; never
    // changes the registry.
    static FilterInterface* Find(const String& name);

    String name;
    Callback callback;
    std::vector<FilterParameter> parameters;
    // The callback's work is CPU work (ITK, VTK, the mesh pipeline) that
    // runs on a thread of its own, its main-thread steps going through
    // OnFilterMainThread (FilterTask.h). False: it runs on the main thread
    // (its kernels need the render context).
    bool runsOffMainThread = false;

protected:
    // What every filter's constructor does last: binds the callback to its
    // Process member and registers the filter under its name.
    template <class Derived>
    void BindAndRegister(Derived* self) {
        callback = [self](ParameterMap map) { self->Process(std::move(map)); };
        Register(name, this);
    }
    void AddParameter(String parameterName, String description, std::int32_t type, String defaultText,
                      std::vector<String> options = {});
};
