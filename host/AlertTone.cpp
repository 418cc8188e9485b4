// AlertTone.cpp — a square wave that fades out.
#include "host/AlertTone.h"

void AlertTone::start(double sampleRate) {
    length = static_cast<int64_t>(seconds * sampleRate);
    remaining = length;
    step = frequency / sampleRate;
    phase = 0;
}

void AlertTone::mixInto(float* out, size_t count) {
    for (size_t i = 0; i < count && remaining > 0; ++i, --remaining) {
        // A square wave with a falling edge on its loudness, so the end does not click.
        const float envelope = static_cast<float>(remaining) / static_cast<float>(length);
        out[i] += (phase < 0.5 ? loudness : -loudness) * envelope;
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
}
