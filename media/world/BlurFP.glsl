#version 120

// One direction of a gentle separable blur: taps at -1, 0, +1 texel weighted 1:2:1.

uniform sampler2D image;
uniform vec4 texelSize;
uniform vec2 direction;

varying vec2 uv;

void main()
{
    vec2 offset = direction * texelSize.xy;
    gl_FragColor = 0.25 * texture2D(image, uv - offset)
                 + 0.5 * texture2D(image, uv)
                 + 0.25 * texture2D(image, uv + offset);
}
