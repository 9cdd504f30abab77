// PNG pictures as Chromium's screenshots write them (8 bits a channel, RGB
// or RGBA, not interlaced), read into RGBA pixels.
import {inflateSync} from "node:zlib";

const Signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const ChannelsOf = {2: 3, 6: 4};

function paeth(left, up, upLeft) {
    const estimate = left + up - upLeft;
    const toLeft = Math.abs(estimate - left);
    const toUp = Math.abs(estimate - up);
    const toUpLeft = Math.abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

// { width, height, rgba } of a PNG file's bytes; throws for a form it does
// not read.
export function decodePng(bytes) {
    if (!bytes.subarray(0, 8).equals(Signature)) {
        throw new Error("not a PNG picture");
    }
    let header = null;
    const data = [];
    for (let at = 8; at + 8 <= bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString("latin1", at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            header = {
                width: body.readUInt32BE(0),
                height: body.readUInt32BE(4),
                depth: body[8],
                colour: body[9],
                interlace: body[12],
            };
        } else if (type === "IDAT") {
            data.push(body);
        } else if (type === "IEND") {
            break;
        }
        at += 12 + length;
    }
    const channels = ChannelsOf[header?.colour];
    if (!header || header.depth !== 8 || !channels || header.interlace !== 0) {
        throw new Error(`a PNG form this reader does not take: ${JSON.stringify(header)}`);
    }
    const {width, height} = header;
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    if (raw.length !== height * (stride + 1)) {
        throw new Error(`a PNG picture of ${raw.length} bytes for ${width} x ${height}`);
    }
    const rows = Buffer.alloc(height * stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const row = y * stride;
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? rows[row + i - channels] : 0;
            const up = y > 0 ? rows[row - stride + i] : 0;
            const upLeft = y > 0 && i >= channels ? rows[row - stride + i - channels] : 0;
            let predicted;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) >> 1;
                    break;
                case 4:
                    predicted = paeth(left, up, upLeft);
                    break;
                default:
                    throw new Error(`PNG row ${y} has filter ${filter}`);
            }
            rows[row + i] = (line[i] + predicted) & 0xff;
        }
    }
    if (channels === 4) {
        return {width, height, rgba: rows};
    }
    const rgba = Buffer.alloc(width * height * 4);
    for (let p = 0; p < width * height; ++p) {
        rows.copy(rgba, 4 * p, 3 * p, 3 * p + 3);
        rgba[4 * p + 3] = 255;
    }
    return {width, height, rgba};
}
