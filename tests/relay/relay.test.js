// The relay in the Functions emulator, with the Auth and Firestore emulators and the upstream stand-ins
// (relay-emulators start STATE_DIR; TAVRIN_RELAY_STATE names STATE_DIR): who is refused, what reaches the
// upstream service, and what comes back.
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const {test} = require("node:test");

const state = process.env.TAVRIN_RELAY_STATE;
const port = (name) => fs.readFileSync(path.join(state, name), "utf8").trim();
const project = "demo-tavrin";
const functions = `http://127.0.0.1:${port("functions.port")}/${project}/us-central1`;
const auth = `http://127.0.0.1:${port("auth.port")}`;
const upstream = `http://127.0.0.1:${port("upstream.listen")}`;
const secrets = Object.fromEntries(
    fs.readFileSync(path.join(state, "functions.secret"), "utf8").trim().split("\n").map((line) => line.split("=")),
);
// The allowances and the body cap that relay-emulators sets.
const modelPerHour = 4;
const telegramPerHour = 3;
const bodyLimit = 65536;

let marks = 0;
// A text no other request carries, to find this request among those the stand-ins received.
const mark = () => `mark-${process.pid}-${++marks}-${Date.now()}`;

async function anonymousAccount() {
    const answer = await fetch(`${auth}/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any`, {
        method: "POST",
        headers: {"Content-Type": "application/json"},
        body: JSON.stringify({returnSecureToken: true}),
    });
    assert.equal(answer.status, 200);
    const {idToken, localId} = await answer.json();
    return {token: idToken, uid: localId};
}

// An ID token as the Auth emulator makes them (unsigned), with the claims given.
function emulatorToken(claims, header = {alg: "none", typ: "JWT"}, signature = "") {
    const part = (value) => Buffer.from(JSON.stringify(value)).toString("base64url");
    const now = Math.floor(Date.now() / 1000);
    const payload = {
        iss: `https://securetoken.google.com/${project}`,
        aud: project,
        auth_time: now,
        iat: now,
        exp: now + 3600,
        firebase: {identities: {}, sign_in_provider: "anonymous"},
        ...claims,
    };
    payload.sub = payload.sub ?? payload.user_id;
    return `${part(header)}.${part(payload)}.${signature}`;
}

async function received(text) {
    const all = await (await fetch(`${upstream}/requests`)).json();
    return all
        .map((r) => ({...r, body: Buffer.from(r.body, "base64")}))
        .filter((r) => r.body.includes(text) || r.path.includes(text));
}

function modelRequest(token, {model = "gemini-test", body, method = "POST", route} = {}) {
    const text = mark();
    const headers = {"Content-Type": "application/json"};
    if (token) headers.Authorization = `Bearer ${token}`;
    const sent = body ?? JSON.stringify({contents: [{role: "user", parts: [{text}]}]});
    const address = `${functions}/gemini${route ?? `/v1beta/models/${model}:generateContent`}`;
    return fetch(address, {method, headers, body: method === "GET" ? undefined : sent}).then(async (answer) => ({
        answer,
        text,
        sent,
        body: await answer.text(),
    }));
}

function telegramMessage(token, {chatId = "12345", route = "/sendMessage"} = {}) {
    const text = mark();
    const headers = {"Content-Type": "application/x-www-form-urlencoded"};
    if (token) headers.Authorization = `Bearer ${token}`;
    return fetch(`${functions}/telegram${route}`, {
        method: "POST",
        headers,
        body: new URLSearchParams({chat_id: chatId, text}).toString(),
    }).then(async (answer) => ({answer, text, body: await answer.text()}));
}

test("a request without a valid ID token is refused and reaches no stand-in", async () => {
    const {uid} = await anonymousAccount();
    const cases = {
        "no token": null,
        "not a token": "not-a-token",
        "signed with a made-up key": emulatorToken({user_id: uid}, {alg: "RS256", kid: "made-up"}, "c2lnbmF0dXJl"),
        "expired": emulatorToken({user_id: uid, iat: 1000, auth_time: 1000, exp: 4600}),
        "of another project": emulatorToken({user_id: uid, aud: "other-project", iss: "https://securetoken.google.com/other-project"}),
        "of an account that does not exist": emulatorToken({user_id: "nobody-has-this-uid"}),
    };
    for (const [name, token] of Object.entries(cases)) {
        const model = await modelRequest(token);
        assert.equal(model.answer.status, 401, `model request, ${name}`);
        assert.equal(JSON.parse(model.body).error.status, "UNAUTHENTICATED", `model request, ${name}`);
        const message = await telegramMessage(token);
        assert.equal(message.answer.status, 401, `Telegram send, ${name}`);
        assert.equal(JSON.parse(message.body).ok, false, `Telegram send, ${name}`);
        assert.deepEqual(await received(model.text), [], `model request, ${name}`);
        assert.deepEqual(await received(message.text), [], `Telegram send, ${name}`);
    }
});

test("a model request reaches the model service with the key and its answer comes back unchanged", async () => {
    const {token} = await anonymousAccount();
    const good = await modelRequest(token);
    assert.equal(good.answer.status, 200);
    assert.equal(good.answer.headers.get("content-type"), "application/json");
    assert.equal(good.body, '{"candidates":[{"content":{"role":"model","parts":[{"text":"Stand-in answer"}]}}]}');
    assert.ok(!good.body.includes(secrets.GEMINI_API_KEY));
    const [arrived, ...more] = await received(good.text);
    assert.equal(more.length, 0);
    assert.equal(arrived.path, "/gemini/v1beta/models/gemini-test:generateContent");
    assert.equal(arrived.headers["x-goog-api-key"], secrets.GEMINI_API_KEY);
    assert.equal(arrived.headers.authorization, undefined, "the caller's ID token stays with the relay");
    assert.equal(arrived.body.toString(), good.sent);

    const refused = await modelRequest(token, {model: "refuse-model"});
    assert.equal(refused.answer.status, 400);
    assert.equal(refused.answer.headers.get("content-type"), "application/json; charset=UTF-8");
    assert.equal(refused.body, '{"error":{"code":400,"message":"Stand-in refusal","status":"INVALID_ARGUMENT"}}');
});

test("a model request other than generateContent, or over its size, is refused and not sent on", async () => {
    const {token} = await anonymousAccount();
    const cases = [
        {name: "another method", route: "/v1beta/models/gemini-test:streamGenerateContent", status: 404},
        {name: "another resource", route: "/v1beta/files", status: 404},
        {name: "a path that climbs", route: "/v1beta/models/..%2F..%2Ffiles:generateContent", status: 404},
        {name: "a GET", method: "GET", status: 405},
        {name: "one byte over the cap", body: `{"contents":"${"x".repeat(bodyLimit - 14)}"}`, status: 413},
    ];
    for (const {name, status, ...options} of cases) {
        const refused = await modelRequest(token, options);
        assert.equal(refused.answer.status, status, name);
        assert.deepEqual(await received(refused.text), [], name);
    }
    const atCap = `{"contents":[],"x":"${"y".repeat(bodyLimit - 22)}"}`;
    assert.equal(Buffer.byteLength(atCap), bodyLimit);
    assert.equal((await modelRequest(token, {body: atCap})).answer.status, 200);
});

test("each account has its own hourly allowance of model requests", async () => {
    const first = await anonymousAccount();
    for (let i = 0; i < modelPerHour; ++i) assert.equal((await modelRequest(first.token)).answer.status, 200, `request ${i + 1}`);
    const over = await modelRequest(first.token);
    assert.equal(over.answer.status, 429);
    assert.equal(JSON.parse(over.body).error.status, "RESOURCE_EXHAUSTED");
    assert.deepEqual(await received(over.text), []);
    const second = await anonymousAccount();
    assert.equal((await modelRequest(second.token)).answer.status, 200);
});

test("a Telegram message goes to the configured chat only, with the bot token", async () => {
    const {token} = await anonymousAccount();
    const sent = await telegramMessage(token, {chatId: "-100999"});
    assert.equal(sent.answer.status, 200);
    assert.equal(sent.body, '{"ok":true,"result":{"message_id":7}}');
    assert.ok(!sent.body.includes(secrets.TELEGRAM_BOT_TOKEN));
    const [arrived] = await received(sent.text);
    assert.equal(arrived.path, `/telegram/bot${secrets.TELEGRAM_BOT_TOKEN}/sendMessage`);
    const fields = new URLSearchParams(arrived.body.toString());
    assert.deepEqual([...fields.keys()], ["chat_id", "text"]);
    assert.equal(fields.get("chat_id"), secrets.TELEGRAM_CHAT_ID);
    assert.equal(fields.get("text"), sent.text);

    for (const route of ["/getUpdates", "/sendPhoto", "/bot1:2/sendMessage"]) {
        const refused = await telegramMessage(token, {route});
        assert.equal(refused.answer.status, 404, route);
        assert.deepEqual(await received(refused.text), [], route);
    }
});

test("a document goes to the configured chat under its own name, byte for byte", async () => {
    const {token} = await anonymousAccount();
    const name = `${mark()}.zip`;
    const bytes = Buffer.from(Array.from({length: 3000}, (_, i) => (i * 7) % 256));
    const form = new FormData();
    form.append("chat_id", "-100999");
    form.append("caption", "not relayed");
    form.append("document", new Blob([bytes], {type: "application/octet-stream"}), name);
    const answer = await fetch(`${functions}/telegram/sendDocument`, {
        method: "POST",
        headers: {Authorization: `Bearer ${token}`},
        body: form,
    });
    assert.equal(answer.status, 200);
    const [arrived] = await received(name);
    assert.equal(arrived.path, `/telegram/bot${secrets.TELEGRAM_BOT_TOKEN}/sendDocument`);
    const parsed = await new Response(arrived.body, {headers: {"Content-Type": arrived.headers["content-type"]}}).formData();
    assert.deepEqual([...parsed.keys()], ["chat_id", "document"]);
    assert.equal(parsed.get("chat_id"), secrets.TELEGRAM_CHAT_ID);
    const document = parsed.get("document");
    assert.equal(document.name, name);
    assert.equal(document.type, "application/octet-stream");
    assert.deepEqual(Buffer.from(await document.arrayBuffer()), bytes);

    const tooLarge = new FormData();
    tooLarge.append("document", new Blob([Buffer.alloc(bodyLimit)]), `${mark()}.zip`);
    const refused = await fetch(`${functions}/telegram/sendDocument`, {
        method: "POST",
        headers: {Authorization: `Bearer ${token}`},
        body: tooLarge,
    });
    assert.equal(refused.status, 413);
    const withoutFile = await telegramMessage(token, {route: "/sendDocument"});
    assert.equal(withoutFile.answer.status, 400);
    assert.deepEqual(await received(withoutFile.text), []);
});

test("each account has its own hourly allowance of Telegram sends", async () => {
    const first = await anonymousAccount();
    for (let i = 0; i < telegramPerHour; ++i) assert.equal((await telegramMessage(first.token)).answer.status, 200, `send ${i + 1}`);
    const over = await telegramMessage(first.token);
    assert.equal(over.answer.status, 429);
    assert.deepEqual(await received(over.text), []);
    const second = await anonymousAccount();
    assert.equal((await telegramMessage(second.token)).answer.status, 200);
});
