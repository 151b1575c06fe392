#version 120

// Terrain page, vertex stage: clip position; texture coordinate set 0 through each unit's texture
// matrix (the material's half-turn of the weights and the ground textures' tiling: affine, so
// transforming here and interpolating gives the coordinates per pixel); world position and
// normal for the fragment stage's lighting; the depth for its fog. Built with LAYERS 8 it passes
// the page's own coordinates, which the fragment stage repeats by each layer's tiling.

#ifndef LAYERS
#define LAYERS 3
#endif

uniform mat4 worldViewProj;
uniform mat4 worldView;
uniform mat4 world;
uniform mat4 alphaTransform;
#if LAYERS > 3
varying vec2 pageUV;
#else
uniform mat4 texture0Transform;
uniform mat4 texture1Transform;
uniform mat4 texture2Transform;
varying vec2 layer0UV;
varying vec2 layer1UV;
varying vec2 layer2UV;
#endif

varying vec2 alphaUV;
varying vec3 worldPosition;
varying vec3 worldNormal;
// Depth in front of the camera, as fixed-function fog measures it.
varying float fogDepth;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    vec4 uv = vec4(gl_MultiTexCoord0.xy, 0.0, 1.0);
    alphaUV = (alphaTransform * uv).xy;
#if LAYERS > 3
    pageUV = uv.xy;
#else
    layer0UV = (texture0Transform * uv).xy;
    layer1UV = (texture1Transform * uv).xy;
    layer2UV = (texture2Transform * uv).xy;
#endif
    worldPosition = (world * gl_Vertex).xyz;
    fogDepth = -(worldView * gl_Vertex).z;
    // Pages are only moved, never turned or scaled: the world matrix keeps normals as they are.
    worldNormal = mat3(world) * gl_Normal;
}
