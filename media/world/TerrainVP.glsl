#version 120

// Terrain page, vertex stage: clip position, texture coordinate set 0 passed through unchanged,
// and the world position and normal for the fragment stage's lighting.

uniform mat4 worldViewProj;
uniform mat4 world;

varying vec2 pageUV;
varying vec3 worldPosition;
varying vec3 worldNormal;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    pageUV = gl_MultiTexCoord0.xy;
    worldPosition = (world * gl_Vertex).xyz;
    // Pages are only moved, never turned or scaled: the world matrix keeps normals as they are.
    worldNormal = mat3(world) * gl_Normal;
}
