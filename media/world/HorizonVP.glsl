#version 120

// Horizon, vertex stage: clip position; where the vertex lies on the world's weight textures
// (x and z through "weightsPlace": u = x * place.x + place.z, v = z * place.y + place.w); world
// position and normal for the fragment stage's lighting; the depth for its fog.

uniform mat4 worldViewProj;
uniform mat4 worldView;
uniform mat4 world;
uniform vec4 weightsPlace;

varying vec2 weightsUV;
varying vec3 worldPosition;
varying vec3 worldNormal;
// Depth in front of the camera, as fixed-function fog measures it.
varying float fogDepth;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    worldPosition = (world * gl_Vertex).xyz;
    weightsUV = worldPosition.xz * weightsPlace.xy + weightsPlace.zw;
    fogDepth = -(worldView * gl_Vertex).z;
    // Tiles are only moved, never turned or scaled.
    worldNormal = mat3(world) * gl_Normal;
}
