#pragma once
// The fixture of the brush tool forms' tests (deform, smudge, volume mask):
// the scene of ToolSceneFixture with the tool's form in the document, a
// body area put in from a definition, structures with box meshes, and the
// RGBA16F grid a grid tool writes read back from the card.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "tools/support/ToolSceneFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace tooltest {

// The grid read back, x fastest, each voxel first set to -7 so that one the
// read missed shows.
inline std::vector<glm::vec4> ReadField(const BasicVolumeTexture& grid) {
    const glm::ivec3 d = grid.dimensions;
    std::vector<glm::vec4> field(std::size_t(d.x) * d.y * d.z, glm::vec4(-7.0f));
    glFinish();
    glGetTextureImage(grid.GetTextureId(), 0, GL_RGBA, GL_FLOAT, GLsizei(field.size() * sizeof(glm::vec4)),
                      field.data());
    return field;
}

// A template of 32 x 32 x 16 units, so a grid of as many voxels.
inline const bodyareatest::Definition GridTemplate{2, 1, 4, 4.0, {32.0, 32.0, 16.0}, {1, 2}};

template <typename Tool>
class BrushToolFixture : public ToolSceneFixture {
protected:
    // The structures made are let go, then the form, before the scene.
    void TearDown() override {
        for (Element* element : made) Element::DetachObject(element);
        form.reset();
        ToolSceneFixture::TearDown();
    }

    // The tool's form, in the document.
    void AddForm(std::shared_ptr<Tool> tool) {
        form = std::move(tool);
        root->AddChild(form);
    }

    // A body area of that definition in the controller, in place of any.
    std::shared_ptr<BodyArea> PutArea(const bodyareatest::Definition& definition) {
        auto put = BodyArea::Make();
        bodyareatest::LoadDefinitions(scope, {definition});
        put->SetupFromDefinition(definition.number);
        synk->ReplaceScene(put, volumes);
        return put;
    }

    // A grid tool's: the body area put in, the form shown and its grid made.
    std::shared_ptr<BasicVolumeTexture> ShownWithGrid(const bodyareatest::Definition& definition = GridTemplate) {
        area = PutArea(definition);
        form->Show(true);
        RenderTaskQueue::RunAll();
        const std::shared_ptr<BasicVolumeTexture> grid = form->GetGrid();
        EXPECT_TRUE(grid);
        return grid;
    }

    // A box mesh in the body area's structures, its corners at voxel centres
    // where the grid's texel is read unblended.
    std::shared_ptr<ComplexObject> AddBoxStructure(const char* name, const glm::dvec3& lo, const glm::dvec3& hi) {
        Element* member = Element::CreateCustom(name);
        made.push_back(member);
        const auto mesh = std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false);
        mesh->UploadBuffers();
        Element::AttachObject(member, mesh, Element::KindReference);
        ElementGroup::AddElement(&area->GetAnatomicalStructures(), member, false);
        return mesh;
    }

    // A grid tool's tool row, left to right: on/off, "Reset", the tool's
    // first position label, "Preview", "Imprint".
    void ExpectTheToolRowInOrder(const std::shared_ptr<Control>& positionLabel) {
        const std::vector<std::shared_ptr<Control>> row{form->enableDisplacement, form->buttonReset, positionLabel,
                                                        form->toggleView, form->buttonStamp};
        for (std::size_t i = 1; i < row.size(); ++i) EXPECT_GT(row[i]->GetLeft(), row[i - 1]->GetLeft()) << row[i]->name;
    }
    // A grid tool's slider rows and description, each below the one before,
    // the first below `above`.
    void ExpectTheSliderRowsBelow(Control& above) {
        EXPECT_GT(form->amplitude->GetTop(), above.GetTop());
        EXPECT_GT(form->infiltration->GetTop(), form->amplitude->GetTop());
        EXPECT_GT(form->labelDescription->GetTop(), form->infiltration->GetTop());
    }

    // A grid tool's grid now made anew of those dimensions in place of `old`
    // in the set; `remade` is it.
    void ExpectTheGridRemade(const std::shared_ptr<BasicVolumeTexture>& old, const glm::ivec3& dimensions,
                             VolumeTexture& set, std::shared_ptr<BasicVolumeTexture>& remade) {
        remade = form->GetGrid();
        ASSERT_TRUE(remade);
        EXPECT_NE(remade, old);
        EXPECT_EQ(remade->dimensions, dimensions);
        EXPECT_FALSE(set.Contains(old));
        EXPECT_TRUE(set.Contains(remade));
    }

    // After a grid tool's imprint: its toggle back on and enabled, "Reset"
    // enabled, and `working`, the structure's working mesh, one of its own.
    void ExpectTheImprintDone(Element& member, const ComplexObject::Pointer& mesh, ComplexObject::Pointer& working) {
        EXPECT_TRUE(form->enableDisplacement->IsChecked()) << "the toggle comes back as it was";
        EXPECT_FALSE(form->enableDisplacement->disabled);
        EXPECT_FALSE(form->buttonReset->disabled);
        working = member.GetWorkingObject();
        ASSERT_TRUE(working);
        ASSERT_NE(working, mesh);
    }

    // A grid tool's second imprint with nothing changed since the first:
    // refused with the tool's caption, the working mesh left as it was.
    void ExpectASecondImprintRefused(const char* caption, Element& member, const ComplexObject::Pointer& working) {
        TheMessageBoxForm->Hide();
        form->OnImprint();
        DrainWorker();
        EXPECT_TRUE(TheMessageBoxForm->IsShown());
        EXPECT_EQ(TheMessageBoxForm->GetTitle(), caption);
        EXPECT_EQ(TheMessageBoxForm->GetMessage(),
                  "Cannot imprint unless changes have been made.  Perform some smudging before trying to imprint.");
        EXPECT_EQ(member.GetWorkingObject(), working) << "nothing imprinted again";
    }

    std::shared_ptr<Tool> form;
    std::shared_ptr<BodyArea> area;
    std::vector<Element*> made;
};

}  // namespace tooltest
