// Loopback stand-ins of the Gemini API (under /gemini) and the Telegram Bot API (under /telegram) behind the relay
// in the Functions emulator. Every request is kept; GET /requests lists them (method, path, headers, body in
// Base64), so a test sees what the relay sent on. Usage: node upstream-standin.js STATE_DIR (writes
// STATE_DIR/upstream.listen once it listens).
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const state = process.argv[2];
const requests = [];

// A model named "refuse-model" gets an error of the API's own form, so a test sees it passed back unchanged.
const answers = {
    model: {status: 200, type: "application/json", body: '{"candidates":[{"content":{"role":"model","parts":[{"text":"Stand-in answer"}]}}]}'},
    refused: {status: 400, type: "application/json; charset=UTF-8", body: '{"error":{"code":400,"message":"Stand-in refusal","status":"INVALID_ARGUMENT"}}'},
    telegram: {status: 200, type: "application/json", body: '{"ok":true,"result":{"message_id":7}}'},
    missing: {status: 404, type: "text/plain", body: "no such stand-in"},
};

function answerFor(url) {
    if (url.startsWith("/gemini/")) return url.includes("/refuse-model:") ? answers.refused : answers.model;
    if (url.startsWith("/telegram/bot")) return answers.telegram;
    return answers.missing;
}

const server = http.createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
        if (request.method === "GET" && request.url === "/requests") {
            response.writeHead(200, {"Content-Type": "application/json"});
            return response.end(JSON.stringify(requests));
        }
        requests.push({
            method: request.method,
            path: request.url,
            headers: request.headers,
            body: Buffer.concat(chunks).toString("base64"),
        });
        const answer = answerFor(request.url);
        response.writeHead(answer.status, {"Content-Type": answer.type});
        response.end(answer.body);
    });
});

server.listen(0, "127.0.0.1", () => {
    fs.writeFileSync(path.join(state, "upstream.listen"), String(server.address().port));
});
