// GUI vertex program: screen-space quads with a per-vertex colour and one texture coordinate.
#version 120
attribute vec4 vertex;
attribute vec4 colour;
attribute vec4 uv0;
uniform mat4 worldViewProj;
varying vec4 vColour;
varying vec2 vUV;

void main()
{
    gl_Position = worldViewProj * vertex;
    vColour = colour;
    vUV = uv0.xy;
}
