#pragma once
// A resizable form around one 3D view of the scene ("TextureControl", drawn
// from the framebuffer "BodyArea"), titled "3D View".
#include <memory>

#include "anatomy/views/BodyArea3DView.h"
#include "gui/frames/Form.h"

class BodyAreaTextureForm : public Form {
public:
    BodyAreaTextureForm(String name, int top, int left, int width, int height);

    const std::shared_ptr<BodyArea3DView> view;
};
