#version 120

// Terrain page, fragment stage. The red, green and blue weights of "alpha" blend "texture0",
// "texture1" and "texture2"; each unit's coordinates go through that unit's texture matrix
// (the material's half-turn of the weights and the ground textures' tiling). The material's second
// pass lights the ground with the scene's lights through the vertex normals, which follow the
// heightmap; this stage adds a light shading per pixel by the scene's first light (the sun:
// directional lights come first) through the same normals, and "ambient" sets how far it darkens
// the slopes turned away from it (no more than a fifth, as the second pass already shades them).

uniform sampler2D alpha;
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform vec4 ambient;
// World position of the nearest light; w = 0 for a directional light, xyz then points at it.
uniform vec4 lightPosition;

uniform mat4 alphaTransform;
uniform mat4 texture0Transform;
uniform mat4 texture1Transform;
uniform mat4 texture2Transform;

varying vec2 pageUV;
varying vec3 worldPosition;
varying vec3 worldNormal;

vec2 unitCoords(mat4 transform)
{
    return (transform * vec4(pageUV, 0.0, 1.0)).xy;
}

void main()
{
    vec3 weights = texture2D(alpha, unitCoords(alphaTransform)).rgb;
    vec3 layer1 = texture2D(texture0, unitCoords(texture0Transform)).rgb;
    vec3 layer2 = texture2D(texture1, unitCoords(texture1Transform)).rgb;
    vec3 layer3 = texture2D(texture2, unitCoords(texture2Transform)).rgb;

    // Painted weights are shares of the blend; ground nobody painted shows all three evenly.
    float total = weights.r + weights.g + weights.b;
    vec3 painted = (layer1 * weights.r + layer2 * weights.g + layer3 * weights.b) / max(total, 0.0001);
    vec3 unpainted = (layer1 + layer2 + layer3) / 3.0;
    vec3 ground = mix(unpainted, painted, clamp(total, 0.0, 1.0));

    vec3 normal = normalize(worldNormal);
    vec3 toLight = lightPosition.xyz - worldPosition * lightPosition.w;
    // A scene without lights gives no direction: the ground is then lit evenly.
    float facing = 1.0;
    if (dot(toLight, toLight) > 1e-8)
        facing = clamp(dot(normal, normalize(toLight)), 0.0, 1.0);
    vec3 shade = mix(0.8 + 0.2 * ambient.rgb, vec3(1.0), facing);

    gl_FragColor = vec4(ground * shade, 1.0);
}
