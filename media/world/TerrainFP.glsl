#version 120

// Terrain page, fragment stage. The red, green and blue weights of "alpha" blend "texture0",
// "texture1" and "texture2"; each unit's coordinates go through that unit's texture matrix
// (the material's half-turn of the weights and the ground textures' tiling). Page normals are
// all straight up, so the slope is taken from the surface itself and shades the land; "ambient"
// sets how dark the faces turned away from the sun get. The material's second pass adds the
// scene's lighting on top.

uniform sampler2D alpha;
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform vec4 ambient;

uniform mat4 alphaTransform;
uniform mat4 texture0Transform;
uniform mat4 texture1Transform;
uniform mat4 texture2Transform;

varying vec2 pageUV;
varying vec3 worldPosition;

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

    // Face normal from the screen-space change of the world position.
    vec3 normal = normalize(cross(dFdx(worldPosition), dFdy(worldPosition)));
    if (normal.y < 0.0)
        normal = -normal;
    vec3 sun = normalize(vec3(-0.45, 0.75, -0.5));
    float facing = clamp(dot(normal, sun), 0.0, 1.0);
    vec3 shade = mix(0.4 + 0.6 * ambient.rgb, vec3(1.0), facing);

    gl_FragColor = vec4(ground * shade, 1.0);
}
