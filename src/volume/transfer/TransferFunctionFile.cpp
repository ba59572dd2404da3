#include "volume/transfer/TransferFunctionFile.h"

#include <tinyxml2.h>

#include <cmath>

#include "foundation/text/Color.h"
#include "foundation/paths/NativePath.h"
#include "volume/transfer/TransferFunction.h"

float FractionToDataValue(double minimum, double maximum, float fraction) {
    return float(minimum + (maximum - minimum) * double(fraction));
}

float DataValueToFraction(double minimum, double maximum, float value) {
    return float((double(value) - minimum) / (maximum - minimum));
}

bool SaveTransferFunctionFile(const String& path, const std::vector<TransferFunctionPreset>& presets,
                              double minimum, double maximum) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = document.NewElement("TransferFunctionDescription");
    document.InsertEndChild(root);
    tinyxml2::XMLElement* list = document.NewElement("Presets");
    root->InsertEndChild(list);
    for (const TransferFunctionPreset& preset : presets) {
        tinyxml2::XMLElement* point = document.NewElement("PresetPoint");
        point->SetAttribute("location", String(FractionToDataValue(minimum, maximum, preset.location)).c_str());
        point->SetAttribute("alpha", String(preset.alpha).c_str());
        point->SetAttribute("color", preset.color.ToHex().c_str());
        list->InsertEndChild(point);
    }
    return document.SaveFile(ToNativePath(path).c_str(), false) == tinyxml2::XML_SUCCESS;
}

bool LoadTransferFunctionFile(const String& path, TransferFunction& transferFunction, double minimum,
                              double maximum) {
    if (path.empty())
        return false;
    // Without a value range no data value maps to a fraction: every location
    // would come out infinite or NaN.
    if (!(std::isfinite(minimum) && std::isfinite(maximum) && maximum != minimum))
        return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(ToNativePath(path).c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("TransferFunctionDescription");
    const tinyxml2::XMLElement* list = root ? root->FirstChildElement("Presets") : nullptr;
    const tinyxml2::XMLElement* point = list ? list->FirstChildElement("PresetPoint") : nullptr;
    if (!point)
        return false;

    const float lastValue = FractionToDataValue(minimum, maximum, 1.0f);
    std::vector<TransferFunctionPreset> presets;
    for (; point; point = point->NextSiblingElement()) {
        // A missing attribute reads as an empty text.
        const String location(point->Attribute("location"));
        const String alpha(point->Attribute("alpha"));
        const String color(point->Attribute("color"));
        if (!location.IsNumber() || !alpha.IsNumber() || color.empty())
            return false;
        TransferFunctionPreset preset;
        preset.location = DataValueToFraction(minimum, maximum, location.ToFloat());
        preset.alpha = alpha.ToFloat();
        preset.color = Color::FromHex(color);
        // "nan" and "inf" pass as numbers; a preset made of them would poison the tables.
        if (!std::isfinite(preset.location) || !std::isfinite(preset.alpha))
            return false;
        presets.push_back(preset);
        if (FractionToDataValue(minimum, maximum, preset.location) > lastValue)
            break;
    }
    transferFunction.SetPresets(presets);
    return true;
}
