#version 120
// Full-screen modulation pass of stencil shadows (engine-required; see shadowvolume.program).
attribute vec4 vertex;
uniform mat4 worldViewProj;

void main() { gl_Position = worldViewProj * vertex; }
