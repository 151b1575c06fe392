#version 120
// Shadow-volume extrusion, required by the engine at start-up for every scene manager. The editor
// draws texture shadows, so these run only if a stencil technique is ever chosen.
// Vertices with w = 0 are the extruded copies: they move away from the light.
attribute vec4 vertex;
uniform mat4 worldViewProj;
uniform vec4 lightPos;          // object space; w = 0 for a directional light
uniform float extrusionDistance; // used by the finite variants only

void main()
{
#ifdef DIRECTIONAL
    vec3 away = -lightPos.xyz;
#else
    vec3 away = vertex.xyz - lightPos.xyz;
#endif
#ifdef FINITE
    vec4 extruded = vec4(vertex.xyz + normalize(away) * extrusionDistance, 1.0);
#else
    vec4 extruded = vec4(away, 0.0);
#endif
    gl_Position = worldViewProj * mix(extruded, vec4(vertex.xyz, 1.0), vertex.w);
}
