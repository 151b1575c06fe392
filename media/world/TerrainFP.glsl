#version 120

// Terrain page, fragment stage. The red, green and blue weights of "alpha" blend "texture0",
// "texture1" and "texture2", each read at its unit's coordinates from the vertex stage. Built with
// LAYERS 8 it blends up to eight layers: the alpha of "alpha" weights "texture3" and the red,
// green, blue and alpha of "alpha2" weight "texture4" to "texture7", "layerCount" of them in use,
// each repeated "tiling" times across the page. The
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

#ifndef LAYERS
#define LAYERS 3
#endif

#if LAYERS > 3
uniform sampler2D alpha2;
uniform sampler2D texture3;
uniform sampler2D texture4;
uniform sampler2D texture5;
uniform sampler2D texture6;
uniform sampler2D texture7;
// Layers in use (4 to 8); the weights of the others are not read.
uniform float layerCount;
// Repeats of each ground texture across one page (layers 1-4, 5-8) and the page's side in world
// units (for the side projection's density).
uniform vec4 tiling;
uniform vec4 tiling2;
uniform float pageSpan;
varying vec2 pageUV;
#else
varying vec2 layer0UV;
varying vec2 layer1UV;
varying vec2 layer2UV;
#endif

varying vec2 alphaUV;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying float fogDepth;

// How much of a pixel takes its texture from the side, and from which side (x, z).
float side;
vec2 facing;
vec2 alongX;
vec2 alongZ;

// Texture `t` at `uv` from above, blended with the side projection at `perUnit` repeats a world
// unit where the slope is steep.
vec3 ground(sampler2D t, vec2 uv, float perUnit)
{
    vec3 top = texture2D(t, uv).rgb;
    if (side <= 0.0)
        return top;
    vec3 fromSide = facing.x * texture2D(t, alongX * perUnit).rgb + facing.y * texture2D(t, alongZ * perUnit).rgb;
    return mix(top, fromSide, side);
}

#if LAYERS > 3
// The side the slope faces most (x or z): eight layers take their side projection from it alone,
// one read a layer instead of two, so that eight layers cost about what three do.
vec2 mainSide;

// Layer texture `t` repeated `times` across the page, as the texture unit's scale about the
// page's middle would place it, and from the main side on steep slopes.
vec3 layer(sampler2D t, float times)
{
    vec3 top = texture2D(t, (pageUV - 0.5) * times + 0.5).rgb;
    if (side <= 0.0)
        return top;
    return mix(top, texture2D(t, mainSide * (times / pageSpan)).rgb, side);
}
#endif

void main()
{
    // On slopes steeper than about 40 degrees the textures are projected from the side as well
    // (from the x and z directions, by how much the slope faces each), fully from about 57
    // degrees, so that cliffs show the texture instead of streaks stretched down them.
    vec3 n = normalize(worldNormal);
    side = smoothstep(0.77, 0.55, n.y);
    facing = abs(n.xz) / max(abs(n.x) + abs(n.z), 0.0001);
    alongX = vec2(worldPosition.z, -worldPosition.y);
    alongZ = vec2(worldPosition.x, -worldPosition.y);

#if LAYERS > 3
    mainSide = facing.x > facing.y ? alongX : alongZ;
    vec4 weights = texture2D(alpha, alphaUV);
    vec3 layer1 = layer(texture0, tiling.x);
    vec3 layer2 = layer(texture1, tiling.y);
    vec3 layer3 = layer(texture2, tiling.z);
    // Every layer counts alike: its weight is its share of the blend. Layers past the count and
    // layers without weight at this pixel are not read.
    vec4 weights2 = layerCount > 4.5 ? texture2D(alpha2, alphaUV) : vec4(0.0);
    weights2 *= vec4(1.0, step(5.5, layerCount), step(6.5, layerCount), step(7.5, layerCount));
    vec3 painted = layer1 * weights.r + layer2 * weights.g + layer3 * weights.b;
    if (weights.a > 0.0)
        painted += layer(texture3, tiling.w) * weights.a;
    if (weights2.r > 0.0)
        painted += layer(texture4, tiling2.x) * weights2.r;
    if (weights2.g > 0.0)
        painted += layer(texture5, tiling2.y) * weights2.g;
    if (weights2.b > 0.0)
        painted += layer(texture6, tiling2.z) * weights2.b;
    if (weights2.a > 0.0)
        painted += layer(texture7, tiling2.w) * weights2.a;
    float total = dot(weights, vec4(1.0)) + dot(weights2, vec4(1.0));
#else
    vec3 weights = texture2D(alpha, alphaUV).rgb;
    vec3 layer1 = ground(texture0, layer0UV, sideScale.x);
    vec3 layer2 = ground(texture1, layer1UV, sideScale.y);
    vec3 layer3 = ground(texture2, layer2UV, sideScale.z);
    vec3 painted = layer1 * weights.r + layer2 * weights.g + layer3 * weights.b;
    float total = weights.r + weights.g + weights.b;
#endif

    // Painted weights are shares of the blend; ground nobody painted shows the first three
    // layers evenly.
    painted /= max(total, 0.0001);
    vec3 unpainted = (layer1 + layer2 + layer3) / 3.0;
    vec3 colour = mix(unpainted, painted, clamp(total, 0.0, 1.0));

    vec3 normal = n;
    vec3 toLight = lightPosition.xyz - worldPosition * lightPosition.w;
    // A scene without lights gives no direction: the ground is then lit evenly.
    float lit = 1.0;
    if (dot(toLight, toLight) > 1e-8)
        lit = clamp(dot(normal, normalize(toLight)), 0.0, 1.0);
    vec3 shade = mix(0.8 + 0.2 * ambient.rgb, vec3(1.0), lit);

    colour *= shade;
    if (fogRange.z > 0.5)
        colour = mix(fogColour.rgb, colour, clamp((fogRange.y - fogDepth) / (fogRange.y - fogRange.x), 0.0, 1.0));
    gl_FragColor = vec4(colour, 1.0);
}
