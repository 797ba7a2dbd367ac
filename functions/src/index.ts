import {initializeApp} from "firebase-admin/app";
import {defineInt, defineSecret, defineString} from "firebase-functions/params";
import {onRequest} from "firebase-functions/v2/https";

import {relayModelRequest} from "./gemini";
import {relayTelegramSend} from "./telegram";

initializeApp();

// The secrets live only here (`firebase functions:secrets:set NAME`); the app never holds them.
const geminiApiKey = defineSecret("GEMINI_API_KEY");
const telegramBotToken = defineSecret("TELEGRAM_BOT_TOKEN");
const telegramChatId = defineSecret("TELEGRAM_CHAT_ID");

// The upstream services' base addresses, so tests can put loopback stand-ins in their place.
const geminiApiBase = defineString("GEMINI_API_BASE", {default: "https://generativelanguage.googleapis.com"});
const telegramApiBase = defineString("TELEGRAM_API_BASE", {default: "https://api.telegram.org"});

// The models the relay serves, comma-separated; empty: any plain model name.
const geminiModels = defineString("GEMINI_MODELS", {default: ""});

// What one account may send in an hour, and how large one request may be.
const modelRequestsPerHour = defineInt("MODEL_REQUESTS_PER_HOUR", {default: 60});
const telegramSendsPerHour = defineInt("TELEGRAM_SENDS_PER_HOUR", {default: 10});
const modelBodyLimit = defineInt("MODEL_BODY_LIMIT_BYTES", {default: 8 * 1024 * 1024});
const telegramBodyLimit = defineInt("TELEGRAM_BODY_LIMIT_BYTES", {default: 20 * 1024 * 1024});

// models/{model}:generateContent of the Gemini API, at <function address>/v1beta/models/{model}:generateContent.
// A long conversation with a picture can keep the model busy for more than the default minute.
export const gemini = onRequest({secrets: [geminiApiKey], maxInstances: 10, timeoutSeconds: 180}, (request, response) =>
    relayModelRequest(request, response, {
        apiBase: geminiApiBase.value(),
        apiKey: geminiApiKey.value(),
        models: geminiModels
            .value()
            .split(",")
            .map((name) => name.trim())
            .filter((name) => name.length > 0),
        perHour: modelRequestsPerHour.value(),
        bodyLimit: modelBodyLimit.value(),
    }),
);

// sendMessage and sendDocument of the Telegram Bot API, at <function address>/sendMessage and /sendDocument,
// always to the one chat of TELEGRAM_CHAT_ID.
export const telegram = onRequest({secrets: [telegramBotToken, telegramChatId], maxInstances: 10}, (request, response) =>
    relayTelegramSend(request, response, {
        apiBase: telegramApiBase.value(),
        botToken: telegramBotToken.value(),
        chatId: telegramChatId.value(),
        perHour: telegramSendsPerHour.value(),
        bodyLimit: telegramBodyLimit.value(),
    }),
);
