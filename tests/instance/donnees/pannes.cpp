// CTest label: instance
// The fault switches: answers 503, connections dropped halfway, switched at start or later.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QThread>

#include <thread>

using soutien::InstanceDemo;
using soutien::OptionsInstance;

TEST(Pannes, Panne5xxEtCoupures) {
    OptionsInstance o;
    o.panne_5xx = 1.0;
    InstanceDemo instance(o);  // ready although every API request fails: health is outside the API
    for (const char* chemin : {"/marque/", "/ressources/eleves/"}) {
        const auto r = instance.appeler("GET", chemin);
        EXPECT_EQ(r.statut, 503);
        EXPECT_TRUE(r.json["detail"].is_string());
    }

    // Connections dropped halfway: no complete answer reaches the client.
    instance.poser_pannes(0, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(instance.appeler("GET", "/capacites/").statut, 0);
    {
        httplib::Client c("127.0.0.1", instance.port());
        const auto r = c.Get("/api/v1/capacites/");
        EXPECT_FALSE(r);
    }

    // Back to normal, the instance answers in full.
    instance.poser_pannes(0, 0.0, 0.0);
    const auto r = instance.appeler("GET", "/capacites/");
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.json["revision"], 50);

    // Half the requests fail, drawn from the seed: some of each.
    instance.poser_pannes(0, 0.5, 0.0);
    int echecs = 0;
    for (int i = 0; i < 40; ++i) echecs += instance.appeler("GET", "/marque/").statut == 503;
    EXPECT_GT(echecs, 0);
    EXPECT_LT(echecs, 40);
    EXPECT_EQ(instance.arreter(), 0);
}

TEST(Pannes, LaLatenceNeRetientPasLArret) {
    OptionsInstance o;
    o.latence_ms = 600000;
    InstanceDemo instance(o);
    InstanceDemo::Reponse reponse;
    reponse.statut = -1;
    std::thread requete([&] { reponse = instance.appeler("GET", "/marque/"); });
    // The request is held by the latency...
    for (int i = 0; i < 2000 && instance.requetes_en_cours() < 1; ++i) QThread::msleep(5);
    EXPECT_EQ(instance.requetes_en_cours(), 1);
    // ...and the instance still stops at once, cleanly; the held request ends with it.
    EXPECT_EQ(instance.arreter(), 0);
    requete.join();
    EXPECT_NE(reponse.statut, -1);
}
