#version 120

// Horizon, fragment stage. The ground far away shows each layer's texture as its average colour:
// the weights of "weights" (layers 1 to 4) and "moreWeights" (5 to 8), masked to the layers in
// use, blend "layerColour0" to "layerColour7" as the pages blend their textures (unpainted ground
// shows the first three evenly). Then the pages' own shading: a light shading by the scene's first
// light (the sun) through the normals, darkened towards "ambient" on the slopes turned away from
// it, and the fog between the fog's start and end. The vertex stage's lighting multiplies it as the
// pages' second pass does (that pass fades to white in the fog), in this one pass.

uniform sampler2D weights;
uniform sampler2D moreWeights;
uniform vec4 layerColour0;
uniform vec4 layerColour1;
uniform vec4 layerColour2;
uniform vec4 layerColour3;
uniform vec4 layerColour4;
uniform vec4 layerColour5;
uniform vec4 layerColour6;
uniform vec4 layerColour7;
uniform vec4 layerMask;
uniform vec4 layerMask2;
uniform vec4 ambient;
uniform vec4 lightPosition;
uniform vec4 fogRange;
uniform vec4 fogColour;

varying vec2 weightsUV;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying float fogDepth;
varying vec3 vertexLight;

void main()
{
    vec4 w = texture2D(weights, weightsUV) * layerMask;
    vec4 w2 = texture2D(moreWeights, weightsUV) * layerMask2;
    vec3 painted = layerColour0.rgb * w.r + layerColour1.rgb * w.g + layerColour2.rgb * w.b + layerColour3.rgb * w.a +
                   layerColour4.rgb * w2.r + layerColour5.rgb * w2.g + layerColour6.rgb * w2.b + layerColour7.rgb * w2.a;
    float total = dot(w, vec4(1.0)) + dot(w2, vec4(1.0));
    painted /= max(total, 0.0001);
    vec3 unpainted = (layerColour0.rgb + layerColour1.rgb + layerColour2.rgb) / 3.0;
    vec3 colour = mix(unpainted, painted, clamp(total, 0.0, 1.0));

    vec3 normal = normalize(worldNormal);
    vec3 toLight = lightPosition.xyz - worldPosition * lightPosition.w;
    float lit = 1.0;
    if (dot(toLight, toLight) > 1e-8)
        lit = clamp(dot(normal, normalize(toLight)), 0.0, 1.0);
    colour *= mix(0.8 + 0.2 * ambient.rgb, vec3(1.0), lit);

    float clear = fogRange.z > 0.5 ? clamp((fogRange.y - fogDepth) / (fogRange.y - fogRange.x), 0.0, 1.0) : 1.0;
    gl_FragColor = vec4(mix(fogColour.rgb, colour, clear) * mix(vec3(1.0), vertexLight, clear), 1.0);
}
