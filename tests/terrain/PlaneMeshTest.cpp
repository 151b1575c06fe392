/*
 * Pins down the geometry that MyPlane builds for a page: vertex layout, grid positions, index
 * order, bounds and error cases. The fixture configures one plane with an upward normal before
 * each test; createPlain leaves its mesh in pMesh, and the tests read the buffers back as raw
 * bytes. Two tests go below createPlain and call tesselate2DMesh and loadManualPlane on meshes
 * they create themselves.
 */
#include "TestEngine.h"

#include "MyPlane.h"

#include <OgreHardwareIndexBuffer.h>
#include <OgreMeshManager.h>

#include <vector>

namespace {

class PlaneMesh : public testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        HeadlessEngine::SetUp();
        plane.ramie = 50;
        plane.ramiePixel = 1000;
        plane.mPlane = Ogre::Plane(Ogre::Vector3::UNIT_Y, 0);
    }
    void TearDown() override
    {
        // The plane member is destroyed only after TearDown, so its mesh reference has to go here,
        // while the engine is still up.
        plane.pMesh.reset();
        HeadlessEngine::TearDown();
    }

    MyPlane plane;
};

// Mirrors one vertex of the buffer byte for byte: 12 bytes of position, 4 of packed colour, 12 of
// normal and 8 of texture coordinates, which gives the offsets 0, 12, 16 and 28.
struct Vertex {
    float pos[3];
    Ogre::uint32 colour;
    float normal[3];
    float uv[2];
};
// The buffer is copied straight into an array of Vertex, so padding would shift the vertices after
// the first.
static_assert(sizeof(Vertex) == 36, "page vertex layout");

TEST_F(PlaneMesh, PageMeshHasTheSeventeenBySeventeenGridAndLayout)
{
    plane.createPlain("groundTest");
    Ogre::MeshPtr mesh = plane.pMesh;
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getNumSubMeshes(), 1u);
    Ogre::SubMesh* sub = mesh->getSubMesh(0);
    EXPECT_TRUE(sub->useSharedVertices);
    EXPECT_EQ(sub->operationType, Ogre::RenderOperation::OT_TRIANGLE_LIST);

    Ogre::VertexData* data = mesh->sharedVertexData;
    // 17 * 17 vertices, for 16 segments a side.
    ASSERT_EQ(data->vertexCount, 289u);
    const Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    ASSERT_EQ(decl->getElementCount(), 4u);
    EXPECT_EQ(decl->getVertexSize(0), 36u);
    const std::pair<Ogre::VertexElementSemantic, size_t> layout[] = {
        {Ogre::VES_POSITION, 0}, {Ogre::VES_DIFFUSE, 12}, {Ogre::VES_NORMAL, 16}, {Ogre::VES_TEXTURE_COORDINATES, 28}};
    for (const auto& e : layout) {
        const Ogre::VertexElement* element = decl->findElementBySemantic(e.first);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getOffset(), e.second);
        EXPECT_EQ(element->getSource(), 0u);
    }
    EXPECT_EQ(decl->findElementBySemantic(Ogre::VES_DIFFUSE)->getType(), Ogre::VET_COLOUR_ABGR);

    std::vector<Vertex> v(289);
    data->vertexBufferBinding->getBuffer(0)->readData(0, 289 * 36, v.data());
    // Vertex 0 is the corner at +x and -z, vertex 288 the opposite one. x falls along a row and z
    // rises from row to row.
    EXPECT_FLOAT_EQ(v[0].pos[0], 500);
    EXPECT_FLOAT_EQ(v[0].pos[1], 0);
    EXPECT_FLOAT_EQ(v[0].pos[2], -500);
    EXPECT_FLOAT_EQ(v[0].uv[0], 0);
    EXPECT_FLOAT_EQ(v[0].uv[1], 1);
    EXPECT_FLOAT_EQ(v[288].pos[0], -500);
    EXPECT_FLOAT_EQ(v[288].pos[2], 500);
    EXPECT_FLOAT_EQ(v[288].uv[0], 1);
    EXPECT_FLOAT_EQ(v[288].uv[1], 0);
    // Vertex 1 is one 62.5-unit step along -x.
    EXPECT_FLOAT_EQ(v[1].pos[0], 437.5f);
    // Vertex 17 opens the second row, 1000 / 16 = 62.5 further along z.
    EXPECT_FLOAT_EQ(v[17].pos[2], -437.5f);
    for (const Vertex& vertex : v) {
        EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(vertex.normal[0], 0);
        EXPECT_FLOAT_EQ(vertex.normal[1], 1);
        EXPECT_FLOAT_EQ(vertex.normal[2], 0);
        EXPECT_FLOAT_EQ(vertex.pos[1], 0);
    }

    EXPECT_EQ(mesh->getBounds().getMinimum(), Ogre::Vector3(-500, 0, -500));
    EXPECT_EQ(mesh->getBounds().getMaximum(), Ogre::Vector3(500, 0, 500));
    // Half the diagonal of the 1000 x 1000 square: sqrt(500 * 500 + 500 * 500).
    EXPECT_NEAR(mesh->getBoundingSphereRadius(), 707.1068f, 0.01f);
}

TEST_F(PlaneMesh, IndicesAreSixteenBitInRowOrder)
{
    plane.createPlain("groundTest");
    Ogre::IndexData* indices = plane.pMesh->getSubMesh(0)->indexData;
    // 16 * 16 quads of two triangles with 3 indices each.
    ASSERT_EQ(indices->indexCount, 1536u);
    ASSERT_EQ(indices->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_16BIT);
    std::vector<Ogre::uint16> idx(1536);
    indices->indexBuffer->readData(0, 1536 * 2, idx.data());

    const std::vector<Ogre::uint16> first(idx.begin(), idx.begin() + 6);
    const std::vector<Ogre::uint16> last(idx.end() - 6, idx.end());
    // The quad at vertex v uses v + 17, v, v + 18 and then v + 18, v, v + 1. The last quad is at
    // row 15, column 15, so v = 15 * 17 + 15 = 270.
    EXPECT_EQ(first, (std::vector<Ogre::uint16>{17, 0, 18, 18, 0, 1}));
    EXPECT_EQ(last, (std::vector<Ogre::uint16>{287, 270, 288, 288, 270, 271}));
    for (Ogre::uint16 i : idx)
        EXPECT_LT(i, 289);
}

TEST_F(PlaneMesh, DoubleSidedTesselationAddsTheBackFacesWalkingBack)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual("twoSided", "General");
    Ogre::SubMesh* sub = mesh->createSubMesh();
    plane.tesselate2DMesh(sub, 3, 3, true, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    // 2 * 2 quads give 24 indices a side, so the back faces begin at index 24. They use the front
    // pattern with a row step of -3: from v = 6 this gives 3, 6, 4 and 4, 6, 7, which reverses the
    // winding.
    ASSERT_EQ(sub->indexData->indexCount, 48u);
    std::vector<Ogre::uint16> idx(48);
    sub->indexData->indexBuffer->readData(0, 96, idx.data());
    // The second pass starts at the last row and steps towards row 0.
    EXPECT_EQ(std::vector<Ogre::uint16>(idx.begin() + 24, idx.begin() + 30),
              (std::vector<Ogre::uint16>{3, 6, 4, 4, 6, 7}));
}

TEST_F(PlaneMesh, UpVectorAlongTheNormalIsRejected)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual("bad", "General");
    MyPlane::MeshBuildParams params;
    params.type = Ogre::Flags::MBT_PLANE;
    params.plane = Ogre::Plane(Ogre::Vector3::UNIT_Y, 0);
    params.width = params.height = 10;
    params.xsegments = params.ysegments = 2;
    params.normals = true;
    params.numTexCoordSets = 1;
    params.xTile = params.yTile = 1;
    // Same direction as the normal, so the two cannot span a sideways axis for the grid.
    params.upVector = Ogre::Vector3::UNIT_Y;
    params.vertexBufferUsage = params.indexBufferUsage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
    params.vertexShadowBuffer = params.indexShadowBuffer = true;
    try {
        plane.loadManualPlane(mesh.get(), params);
        FAIL() << "no exception";
    } catch (const Ogre::InvalidParametersException& e) {
        // The text is checked as well as the type, which is why the test catches the exception
        // itself. The source names createPlane although loadManualPlane was called.
        EXPECT_EQ(e.getDescription(), "The upVector you supplied is parallel to the plane normal, so is not valid.");
        EXPECT_EQ(e.getSource(), "MeshManager::createPlane");
    }
}

TEST_F(PlaneMesh, ExistingMeshNameRaisesDuplicateError)
{
    plane.createPlain("groundTest");
    MyPlane other;
    other.ramie = 50;
    other.ramiePixel = 1000;
    other.mPlane = plane.mPlane;
    // The fixture's plane still holds the first mesh, so the name is taken. Size and orientation
    // are equal, which leaves the name as the only conflict.
    EXPECT_THROW(other.createPlain("groundTest"), Ogre::ItemIdentityException);
}

} // namespace
