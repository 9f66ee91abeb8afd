// CTest label: saisie_jamais_perdue
// The question that tells whether the instance is there, against a bare server: one that answers
// its discovery address only after 5 s (a loaded instance) is heard by the question waiting for
// the instance's return, while the short idle question gives it up; one that never answers is
// given up by both, each within its own time-out.
#include "api/client.h"
#include "soutien/serveur_brut.h"
#include "ui/cadre/sonde.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

void repondre_apres(int fd, int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
    const QByteArray corps = R"({"nom": "École"})";
    soutien::ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                     "Content-Length: " +
                                         QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
}

struct Cas {
    const char* nom;
    int reponse_ms;  // the server's delay before its answer; -1: it never answers
    double lecture;  // the question's wait for an answer
    bool entendu;
};

const Cas CAS[] = {
    {"charge_question_du_retour", 5000, sonde::DELAI_RETOUR_SECONDES, true},
    {"charge_question_de_veille", 5000, sonde::DELAI_LECTURE_SECONDES, false},
    {"muet_question_de_veille", -1, sonde::DELAI_LECTURE_SECONDES, false},
};

}  // namespace

TEST(SondePatiente, UneInstanceChargeeEstEntendueAuRetour) {
    ASSERT_GT(sonde::DELAI_RETOUR_SECONDES * 1000, 5000 + 1000);
    ASSERT_LT(sonde::DELAI_LECTURE_SECONDES * 1000, 5000);
    for (const Cas& c : CAS) {
        SCOPED_TRACE(c.nom);
        soutien::ServeurBrut serveur([ms = c.reponse_ms](soutien::ServeurBrut& s, int fd, const QByteArray&) {
            if (ms < 0)
                s.attendre_arret();
            else
                repondre_apres(fd, ms);
        });
        api::client::ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
        QElapsedTimer montre;
        montre.start();
        EXPECT_EQ(sonde::sonder(client, c.lecture), c.entendu);
        // A hang guard only: the question ends within its own time-out, with a wide margin.
        EXPECT_LT(montre.elapsed(), static_cast<qint64>(c.lecture * 1000) + 20000);
        client.fermer();
    }
}
