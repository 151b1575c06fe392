#version 120

// Terrain page, vertex stage: clip position, texture coordinate set 0 passed through unchanged,
// and the world position for the fragment stage's slope shading.

uniform mat4 worldViewProj;
uniform mat4 world;

varying vec2 pageUV;
varying vec3 worldPosition;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    pageUV = gl_MultiTexCoord0.xy;
    worldPosition = (world * gl_Vertex).xyz;
}
