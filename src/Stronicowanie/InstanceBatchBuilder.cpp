/*
 * Copies the template's vertices once per instance, scaled, turned and moved into place, into
 * joint lists for each kind and material. Instances are first sorted by kind, and each kind that
 * has any left yields one batch with a part for each part of its shape. Key and ticket pass
 * through unchanged, so that the receiver can match the result to its request.
 */
#include "InstanceBatchBuilder.h"

#include <OgreMatrix3.h>

#include <algorithm>

InstanceBatchBuilder::InstanceBatchBuilder() : queue([](Job& job) { return build(job); }) {}

InstanceBatchBuilder::Result InstanceBatchBuilder::build(const Job& job)
{
    Result result{job.key, job.ticket, {}};
    // InstanceBatches places the cell's node at this same corner; the two must agree, or the
    // batches are drawn shifted.
    const Ogre::Vector3 corner(float(job.cell.x) * Instances::CELL, 0, float(job.cell.z) * Instances::CELL);
    // The instances of each kind, in the order the cell holds them.
    std::vector<std::vector<const Instances::Instance*>> byKind(job.shapes.size());
    for (const Instances::Instance& instance : job.instances)
        if (instance.kind < job.shapes.size() && job.shapes[instance.kind])
            byKind[instance.kind].push_back(&instance);

    for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
        if (byKind[kind].empty())
            continue;
        const InstanceShape& shape = *job.shapes[kind];
        Batch batch;
        batch.kind = std::uint8_t(kind);
        batch.instances = byKind[kind].size();
        for (const InstanceShape::Part& source : shape.parts()) {
            Part part;
            part.material = source.material;
            const std::size_t vertexCount = source.vertices.size() * byKind[kind].size();
            // Indices run up to vertexCount - 1: 300 vertices for 200 instances make 60000 and fit
            // 16 bits, for 300 instances they make 90000 and need 32.
            part.wide = vertexCount > 65535;
            part.vertices.reserve(vertexCount);
            const std::size_t indexCount = source.indices.size() * byKind[kind].size();
            if (part.wide)
                part.wideIndices.reserve(indexCount);
            else
                part.shortIndices.reserve(indexCount);
            for (const Instances::Instance* instance : byKind[kind]) {
                Ogre::Matrix3 turn;
                instance->orientation().ToRotationMatrix(turn);
                const float size = instance->size();
                const Ogre::Vector3 base = instance->position() - corner;
                // Shifts the template's indices to this copy: with 24 vertices in the template,
                // the third instance starts at 48 and index 5 becomes 53.
                const std::uint32_t first = std::uint32_t(part.vertices.size());
                for (const InstanceShape::Vertex& v : source.vertices) {
                    InstanceShape::Vertex out = v;
                    out.position = base + turn * (v.position * size);
                    // The size is one factor for all axes, so it leaves the normal's direction
                    // alone and only the turn applies.
                    out.normal = turn * v.normal;
                    batch.bounds.merge(out.position);
                    part.vertices.push_back(out);
                }
                for (std::uint32_t index : source.indices) {
                    if (part.wide)
                        part.wideIndices.push_back(first + index);
                    else
                        part.shortIndices.push_back(std::uint16_t(first + index));
                }
            }
            batch.parts.push_back(std::move(part));
        }
        result.batches.push_back(std::move(batch));
    }
    return result;
}
