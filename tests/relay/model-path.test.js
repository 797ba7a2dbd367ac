// Which request paths the model relay serves (no emulator needed: the rule is a plain function of the built relay).
"use strict";
const assert = require("node:assert/strict");
const path = require("node:path");
const {test} = require("node:test");

const {relayedModel} = require(path.join(__dirname, "../../functions/lib/gemini.js"));

test("only generateContent of a plain model name, of the listed models when there is a list", () => {
    const served = ["gemini-2.5-flash", "gemini-1.5-flash-latest"];
    const cases = [
        ["/v1beta/models/gemini-2.5-flash:generateContent", [], "gemini-2.5-flash"],
        ["/v1/models/gemini-2.5-flash:generateContent", [], "gemini-2.5-flash"],
        ["/v1beta/models/gemini-2.5-flash:generateContent", served, "gemini-2.5-flash"],
        ["/v1beta/models/gemini-1.5-flash-latest:generateContent", served, "gemini-1.5-flash-latest"],
        ["/v1beta/models/gemini-ultra:generateContent", served, null],
        ["/v1beta/models/gemini-2.5-flash:streamGenerateContent", [], null],
        ["/v1beta/models/gemini-2.5-flash:countTokens", [], null],
        ["/v1beta/files", [], null],
        ["/v1beta/models/../files:generateContent", [], null],
        ["/v1beta/models/a/b:generateContent", [], null],
        ["/v2/models/gemini-2.5-flash:generateContent", [], null],
        ["/v1beta/models/:generateContent", [], null],
        ["/v1beta/models/gemini-2.5-flash:generateContent/extra", [], null],
    ];
    for (const [requested, models, expected] of cases)
        assert.equal(relayedModel(requested, models), expected, `${requested} with [${models}]`);
});
