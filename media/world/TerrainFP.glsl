#version 120

// Terrain page, fragment stage. The red, green and blue weights of "alpha" blend "texture0",
// "texture1" and "texture2", each read at its unit's coordinates from the vertex stage. The
// material's second pass lights the ground with the scene's lights through the vertex normals, which follow the
// heightmap; this stage adds a light shading per pixel by the scene's first light (the sun:
// directional lights come first) through the same normals, and "ambient" sets how far it darkens
// the slopes turned away from it (no more than a fifth, as the second pass already shades them).
// The ground then fades into the fog's colour between the fog's start and end.

uniform sampler2D alpha;
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform vec4 ambient;
// World position of the nearest light; w = 0 for a directional light, xyz then points at it.
uniform vec4 lightPosition;
// Linear fog from x to y in front of the camera, when z is 1; its colour.
uniform vec4 fogRange;
uniform vec4 fogColour;
// Each ground texture's repeats per world unit (x, y, z for texture0..2): the density of the
// side projection on steep slopes, the same as the page's own from above.
uniform vec4 sideScale;

varying vec2 alphaUV;
varying vec2 layer0UV;
varying vec2 layer1UV;
varying vec2 layer2UV;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying float fogDepth;

void main()
{
    vec3 weights = texture2D(alpha, alphaUV).rgb;
    vec3 layer1 = texture2D(texture0, layer0UV).rgb;
    vec3 layer2 = texture2D(texture1, layer1UV).rgb;
    vec3 layer3 = texture2D(texture2, layer2UV).rgb;

    // On slopes steeper than about 40 degrees the textures are projected from the side as well
    // (from the x and z directions, by how much the slope faces each), fully from about 57
    // degrees, so that cliffs show the texture instead of streaks stretched down them.
    vec3 n = normalize(worldNormal);
    float side = smoothstep(0.77, 0.55, n.y);
    if (side > 0.0) {
        vec2 facing = abs(n.xz) / max(abs(n.x) + abs(n.z), 0.0001);
        vec2 alongX = vec2(worldPosition.z, -worldPosition.y);
        vec2 alongZ = vec2(worldPosition.x, -worldPosition.y);
        vec3 side1 = facing.x * texture2D(texture0, alongX * sideScale.x).rgb + facing.y * texture2D(texture0, alongZ * sideScale.x).rgb;
        vec3 side2 = facing.x * texture2D(texture1, alongX * sideScale.y).rgb + facing.y * texture2D(texture1, alongZ * sideScale.y).rgb;
        vec3 side3 = facing.x * texture2D(texture2, alongX * sideScale.z).rgb + facing.y * texture2D(texture2, alongZ * sideScale.z).rgb;
        layer1 = mix(layer1, side1, side);
        layer2 = mix(layer2, side2, side);
        layer3 = mix(layer3, side3, side);
    }

    // Painted weights are shares of the blend; ground nobody painted shows all three evenly.
    float total = weights.r + weights.g + weights.b;
    vec3 painted = (layer1 * weights.r + layer2 * weights.g + layer3 * weights.b) / max(total, 0.0001);
    vec3 unpainted = (layer1 + layer2 + layer3) / 3.0;
    vec3 ground = mix(unpainted, painted, clamp(total, 0.0, 1.0));

    vec3 normal = n;
    vec3 toLight = lightPosition.xyz - worldPosition * lightPosition.w;
    // A scene without lights gives no direction: the ground is then lit evenly.
    float facing = 1.0;
    if (dot(toLight, toLight) > 1e-8)
        facing = clamp(dot(normal, normalize(toLight)), 0.0, 1.0);
    vec3 shade = mix(0.8 + 0.2 * ambient.rgb, vec3(1.0), facing);

    vec3 colour = ground * shade;
    if (fogRange.z > 0.5)
        colour = mix(fogColour.rgb, colour, clamp((fogRange.y - fogDepth) / (fogRange.y - fogRange.x), 0.0, 1.0));
    gl_FragColor = vec4(colour, 1.0);
}
