#version 120

// Horizon, vertex stage: clip position; where the vertex lies on the world's weight textures
// (x and z through "weightsPlace": u = x * place.x + place.z, v = z * place.y + place.w); world
// position and normal for the fragment stage's lighting; the depth for its fog; and the lighting
// the pages' second pass gives a vertex (the scene's ambient colour times the material's, and the
// sun's diffuse colour by the normal), as the fixed-function pipeline works it out.

uniform mat4 worldViewProj;
uniform mat4 worldView;
uniform mat4 world;
uniform vec4 weightsPlace;
uniform vec4 lightPosition;
uniform vec4 lightDiffuse;
uniform vec4 sceneAmbient;
uniform vec4 surfaceAmbient;

varying vec2 weightsUV;
varying vec3 worldPosition;
varying vec3 worldNormal;
// Depth in front of the camera, as fixed-function fog measures it.
varying float fogDepth;
varying vec3 vertexLight;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    worldPosition = (world * gl_Vertex).xyz;
    weightsUV = worldPosition.xz * weightsPlace.xy + weightsPlace.zw;
    fogDepth = -(worldView * gl_Vertex).z;
    // Tiles are only moved, never turned or scaled.
    worldNormal = mat3(world) * gl_Normal;
    vec3 toLight = lightPosition.xyz - worldPosition * lightPosition.w;
    float facing = dot(toLight, toLight) > 1e-8 ? max(dot(normalize(worldNormal), normalize(toLight)), 0.0) : 0.0;
    vertexLight = clamp(sceneAmbient.rgb * surfaceAmbient.rgb + lightDiffuse.rgb * facing, 0.0, 1.0);
}
