// The similarity metric on the GPU: the histogram of goal values under a
// structure's displaced points, for goals of one value, a mesh outside the
// goal, values outside 0 to 1, the cases that leave the output alone, a
// mesh of more points than one dispatch may hold, and the tiny phantom's
// heart against the same steps evaluated here.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/ElementMetric.h"
#include "anatomy/support/DataSynkFixture.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr std::int32_t Heart = 2000103;
using Histogram = std::vector<glm::vec4>;

String UniqueName(const std::string& stem) {
    static int counter = 0;
    return String("Metric test " + stem + " " + std::to_string(counter++));
}

// A volume whose data texture holds the values (components per voxel, x
// fastest), the rest of the volume only as the metric reads it.
std::shared_ptr<BasicVolumeTexture> TextureVolume(const glm::ivec3& dims, const glm::dvec3& size, GLenum internalFormat,
                                                  int components, const std::vector<float>& values) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->name = UniqueName("volume");
    volume->dimensions = dims;
    volume->internalFormat = internalFormat;
    volume->SetPhysicalSize(size);
    EXPECT_EQ(TextureManager::Instance().Allocate(volume->name, 3), TextureResult::Done);
    volume->dataTexture = TextureManager::Instance().Get(volume->name);
    const GLenum format = components == 1 ? GL_RED : components == 3 ? GL_RGB : GL_RGBA;
    EXPECT_EQ(volume->dataTexture->Upload3D(values.data(), components, dims.x, dims.y, dims.z, GL_FLOAT, format,
                                            internalFormat),
              TextureResult::Done);
    return volume;
}

// A goal of one value everywhere.
std::shared_ptr<BasicVolumeTexture> UniformGoal(float value, GLenum internalFormat = GL_R32F) {
    return TextureVolume({8, 8, 8}, {100.0, 100.0, 100.0}, internalFormat, 1, std::vector<float>(512, value));
}

// A field of one displacement, in units of the goal's size. Sampled
// linearly with a border of 0, it holds that value up to half a texel
// (1/32) from its edges.
std::shared_ptr<BasicVolumeTexture> ConstantField(const glm::vec3& texel) {
    std::vector<float> values;
    for (int i = 0; i < 16 * 16 * 16; ++i) values.insert(values.end(), {texel.x, texel.y, texel.z});
    return TextureVolume({16, 16, 16}, {1.0, 1.0, 1.0}, GL_RGB32F, 3, values);
}

// 1 at the index, 0 elsewhere.
Histogram Single(int index) {
    Histogram h(ElementMetric::Counters, glm::vec4(0.0f));
    h[std::size_t(index)].x = 1.0f;
    return h;
}

class Metric : public synktest::DataSynkFixture {
protected:
    void SetUp() override {
        DataSynkFixture::SetUp();
        synk->LoadBodyArea(2, 0, -1);
        RunStructureLoad();
        ASSERT_TRUE(synk->GetBodyArea() && synk->GetVolumeTexture());
    }
    void TearDown() override {
        for (Element* element : made) Element::DetachObject(element);
        DataSynkFixture::TearDown();
    }

    // From the points' space to the scan set's volume space, as the kernel
    // carries them (ObjectAlignment, then TextureAlignment).
    glm::dmat4 IntoVolumeSpace() const {
        return glm::inverse(synk->GetVolumeTexture()->GetModelMatrix()) * synk->GetBodyArea()->GetTemplateMatrix();
    }

    // A structure whose drawn mesh has the given points (in volume space,
    // carried back into the structure's space), one triangle per three.
    Element* StructureAt(const std::vector<glm::dvec3>& volumeSpacePoints) {
        const glm::dmat4 back = glm::inverse(IntoVolumeSpace());
        vtkNew<vtkPoints> points;
        vtkNew<vtkCellArray> triangles;
        for (std::size_t i = 0; i + 2 < volumeSpacePoints.size(); i += 3) {
            vtkIdType ids[3];
            for (int k = 0; k < 3; ++k) {
                const glm::dvec4 p = back * glm::dvec4(volumeSpacePoints[i + std::size_t(k)], 1.0);
                ids[k] = points->InsertNextPoint(p.x, p.y, p.z);
            }
            triangles->InsertNextCell(3, ids);
        }
        vtkNew<vtkPolyData> data;
        data->SetPoints(points);
        data->SetPolys(triangles);
        Element* element = Element::CreateCustom("Metric structure");
        made.push_back(element);
        Element::AttachObject(element, std::make_shared<ComplexObject>(data.Get(), true), Element::KindTool);
        return element;
    }

    // count points spread over the box [low, high] of volume space.
    Element* StructureInside(const glm::dvec3& low, const glm::dvec3& high, int count = 300) {
        std::vector<glm::dvec3> points;
        for (int i = 0; i < count; ++i) {
            const glm::dvec3 f(std::fmod(i * 0.618034, 1.0), std::fmod(i * 0.414214, 1.0), std::fmod(i * 0.732051, 1.0));
            points.push_back(low + f * (high - low));
        }
        return StructureAt(points);
    }

    std::vector<Element*> made;
};

void ExpectHistogram(const Histogram& got, const Histogram& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "entry " << i;
}

}  // namespace

// Every point inside a goal of one value counts in that value's bin,
// int(value x 255); values outside 0 to 1, or no number, count nowhere.
TEST_F(Metric, AGoalOfOneValueFillsOneBinAndValuesOutsideZeroToOneNone) {
    struct Case {
        const char* name;
        float value;
        int bin;  // -1: none
    };
    const std::vector<Case> cases = {
        {"half", 0.5f, 127},         {"one", 1.0f, 255},      {"zero", 0.0f, 0},
        {"just-below-one", 0.999f, 254}, {"minus-half", -0.5f, -1}, {"one-and-a-half", 1.5f, -1},
        {"not-a-number", std::numeric_limits<float>::quiet_NaN(), -1},
        {"infinite", std::numeric_limits<float>::infinity(), -1},  {"huge", 1e30f, -1},
        {"minus-infinite", -std::numeric_limits<float>::infinity(), -1}};
    Element* structure = StructureInside({20, 20, 20}, {80, 80, 80});
    const auto field = ConstantField(glm::vec3(0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Histogram output(3, glm::vec4(7.0f));
        ElementMetric::CalculateSimilarity(structure, field, UniformGoal(c.value), output);
        ExpectHistogram(output, c.bin < 0 ? Histogram(ElementMetric::Counters, glm::vec4(0.0f)) : Single(c.bin));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(Metric, AMeshOutsideTheGoalCountsInBinZero) {
    Element* structure = StructureInside({150, 20, 20}, {250, 80, 80});
    Histogram output;
    ElementMetric::CalculateSimilarity(structure, ConstantField(glm::vec3(0.0f)), UniformGoal(0.5f), output);
    ExpectHistogram(output, Single(0));
}

// The displacement, in units of the goal's size, is read where the point
// stands and moves it before it is carried into the volume: a mesh inside
// the goal moved out of it.
TEST_F(Metric, TheDisplacementMovesThePointsBeforeTheyAreRead) {
    ASSERT_EQ(IntoVolumeSpace(), glm::dmat4(1.0)) << "the phantom's chest: points stand in volume space";
    Element* structure = StructureInside({30, 30, 30}, {70, 70, 70});
    Histogram output;
    ElementMetric::CalculateSimilarity(structure, ConstantField({1.0f, 0.0f, 0.0f}), UniformGoal(0.5f), output);
    ExpectHistogram(output, Single(0));
    ElementMetric::CalculateSimilarity(structure, ConstantField({0.05f, 0.0f, 0.0f}), UniformGoal(0.5f), output);
    ExpectHistogram(output, Single(127));
}

// A dispatch holds at most 65,535 work groups along x: a mesh of more
// points must still count every one of them.
TEST_F(Metric, AMeshOfMorePointsThanOneDispatchHoldsCountsThemAll) {
    Element* structure = StructureInside({20, 20, 20}, {80, 80, 80}, 3 * 24000);
    ASSERT_GT(Element::GetSecondaryObjectLocked(structure)->GetPointCount(), 65535);
    Histogram output;
    ElementMetric::CalculateSimilarity(structure, ConstantField(glm::vec3(0.0f)), UniformGoal(0.25f), output);
    ExpectHistogram(output, Single(63));
}

TEST_F(Metric, WhatItCannotMeasureLeavesTheOutputAsPassed) {
    Element* structure = StructureInside({20, 20, 20}, {80, 80, 80});
    Element* meshless = Element::CreateCustom("Metric structure without mesh");
    const auto field = ConstantField(glm::vec3(0.0f));
    const auto goal = UniformGoal(0.5f);
    struct Case {
        const char* name;
        std::function<void(Histogram&)> measure;
    };
    const std::vector<Case> cases = {
        {"no-element", [&](Histogram& h) { ElementMetric::CalculateSimilarity(nullptr, field, goal, h); }},
        {"no-mesh", [&](Histogram& h) { ElementMetric::CalculateSimilarity(meshless, field, goal, h); }},
        {"no-displacement-texture",
         [&](Histogram& h) {
             ElementMetric::CalculateSimilarity(structure, std::make_shared<BasicVolumeTexture>(""), goal, h);
         }},
        {"goal-of-half-floats",
         [&](Histogram& h) { ElementMetric::CalculateSimilarity(structure, field, UniformGoal(0.5f, GL_R16F), h); }},
        {"no-scene-controller",
         [&](Histogram& h) {
             TheDataSynk.Set(nullptr);
             ElementMetric::CalculateSimilarity(structure, field, goal, h);
             TheDataSynk.Set(synk);
         }},
        {"no-body-area",
         [&](Histogram& h) {
             synk->ChangeBodyArea(-1);
             ASSERT_EQ(synk->GetBodyArea(), nullptr);
             ElementMetric::CalculateSimilarity(structure, field, goal, h);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Histogram passed{glm::vec4(1.0f, 2.0f, 3.0f, 4.0f), glm::vec4(5.0f)};
        Histogram output = passed;
        c.measure(output);
        EXPECT_EQ(output, passed);
    }
}

// The phantom's heart, moved by a constant field, in a goal of varied values
// that covers most of it: the histogram is the one the kernel's steps give
// when evaluated here in single precision.
TEST_F(Metric, TheHeartsHistogramIsTheStepsEvaluatedOnTheProcessor) {
    Element* heart = Element::Find(Heart);
    ASSERT_TRUE(heart);
    const ComplexObject::Pointer mesh = Element::GetSecondaryObjectLocked(heart);
    ASSERT_TRUE(mesh);
    const glm::mat4 object(synk->GetBodyArea()->GetTemplateMatrix());
    const glm::mat4 texture(glm::inverse(synk->GetVolumeTexture()->GetModelMatrix()));

    // The goal reaches a little past the heart, so the field is read well
    // inside its edges; the shift along x carries some points out of it.
    const float* points = mesh->GetPointData();
    const std::int64_t count = mesh->GetPointCount();
    glm::vec3 reach(0.0f), low(1e30f);
    for (std::int64_t i = 0; i < count; ++i) {
        const glm::vec4 q = texture * (object * glm::vec4(points[3 * i], points[3 * i + 1], points[3 * i + 2], 1.0f));
        reach = glm::max(reach, glm::vec3(q));
        low = glm::min(low, glm::vec3(q));
    }
    ASSERT_GT(glm::min(low.x, glm::min(low.y, low.z)), 0.0f);
    const glm::ivec3 dims(24, 20, 18);
    const glm::vec3 size = reach * 1.05f;
    std::vector<float> values;
    for (int z = 0; z < dims.z; ++z)
        for (int y = 0; y < dims.y; ++y)
            for (int x = 0; x < dims.x; ++x) values.push_back(std::fmod(0.37f * x + 0.11f * y + 0.053f * z, 1.0f));
    const auto goal = TextureVolume(dims, glm::dvec3(size), GL_R32F, 1, values);
    const glm::vec3 shift(0.1f, -0.05f, 0.03f);
    const auto field = ConstantField(shift);

    std::array<double, ElementMetric::Counters> counters{};
    for (std::int64_t i = 0; i < count; ++i) {
        const glm::vec3 p(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        glm::vec4 q(p + shift * size, 1.0f);
        q = object * q;
        q = texture * q;
        const glm::ivec3 voxel(glm::vec3(q) * glm::vec3(dims) / size);
        const bool inside = glm::all(glm::greaterThanEqual(voxel, glm::ivec3(0))) && glm::all(glm::lessThan(voxel, dims));
        const float g = inside ? values[std::size_t(voxel.x + dims.x * (voxel.y + dims.y * voxel.z))] : 0.0f;
        counters[std::size_t(int(g * float(ElementMetric::Bins)))] += 1.0;
    }
    const double largest = *std::max_element(counters.begin(), counters.end());
    ASSERT_LT(counters[0], double(count) / 2.0) << "the goal holds most of the heart";
    ASSERT_GT(counters[0], 0.0) << "and not all of it";
    ASSERT_GT(std::count_if(counters.begin(), counters.end(), [](double c) { return c > 0.0; }), 100)
        << "its values spread over many bins";
    Histogram expected(ElementMetric::Counters, glm::vec4(0.0f));
    for (std::size_t i = 0; i < counters.size(); ++i) expected[i].x = float(counters[i]) / float(largest);

    Histogram output;
    ElementMetric::CalculateSimilarity(heart, field, goal, output);
    ExpectHistogram(output, expected);
}
