#version 120
// Darkens shadowed pixels by the scene's shadow colour.
uniform vec4 shadowColor;

void main() { gl_FragColor = shadowColor; }
