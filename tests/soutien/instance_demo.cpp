#include "instance_demo.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace soutien {

namespace {

// A start from a seeded copy answers in seconds; seeding a school (the models, or an instance
// started with arguments of its own) runs the sanitizers over every row, and on a machine that
// runs the whole suite beside other builds it takes minutes. Thirty test programs started at
// once beside as many busy loops have each waited more than two minutes for a start from a copy:
// the limit only stops an instance that never answers, within the test's own time (300 s).
constexpr int DELAI_DEMARRAGE_MS = 240000;
constexpr int DELAI_SEMIS_MS = 280000;

httplib::Client client(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(60, 0);
    c.set_write_timeout(30, 0);
    return c;
}

// Starts the instance and returns its port once its health address answers. Throws Erreur.
int lancer(QProcess& processus, const QStringList& arguments, int delai_ms = DELAI_DEMARRAGE_MS) {
    processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Under the sanitizers, an instance holds 256 MiB of freed memory to catch its reuse: some
    // 840 MB at its start, of which the quarantine is half. Twenty started at once beside their
    // test programs outgrew the machine's memory and each waited minutes; 64 MiB still catches a
    // reuse of what was freed lately.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("ASAN_OPTIONS")) &&
        !env.value(QStringLiteral("ASAN_OPTIONS")).contains(QStringLiteral("quarantine_size_mb"))) {
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=64"));
        processus.setProcessEnvironment(env);
    }
    processus.start(QStringLiteral(MIREVO_INSTANCE_BIN), arguments);
    if (!processus.waitForStarted(10000))
        throw Erreur(QStringLiteral("L'instance de démonstration ne démarre pas : %1").arg(processus.errorString()));
    const auto abandonner = [&](const QString& raison) {
        processus.kill();
        processus.waitForFinished(5000);
        throw Erreur(raison);
    };
    // The port is announced on the first line; then the health address must answer.
    const QDeadlineTimer echeance(delai_ms);
    static const QRegularExpression annonce(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray sortie;
    int port = 0;
    while (port == 0) {
        if (processus.state() == QProcess::NotRunning)
            throw Erreur(QStringLiteral("L'instance de démonstration s'est arrêtée au démarrage (code %1).")
                             .arg(processus.exitCode()));
        if (echeance.hasExpired())
            abandonner(QStringLiteral("L'instance de démonstration n'a pas annoncé son port à temps."));
        processus.waitForReadyRead(100);
        sortie += processus.readAllStandardOutput();
        const auto m = annonce.match(QString::fromUtf8(sortie));
        if (m.hasMatch()) port = m.captured(1).toInt();
    }
    for (int essai = 0;; ++essai) {
        auto c = client(port);
        c.set_connection_timeout(1, 0);
        if (auto r = c.Get("/sante/"); r && r->status == 200) return port;
        if (processus.state() == QProcess::NotRunning || echeance.hasExpired())
            abandonner(QStringLiteral("L'instance de démonstration ne répond pas sur le port %1.").arg(port));
        processus.waitForFinished(std::min(50, 5 + essai * 5));
    }
}

// Seeding a school takes a while under the sanitizers, and every test runs in a process of its
// own: the seeded base of each kind of school (pupils, seed, day, build of the instance) is made
// once, kept in a user-only folder of the system's temporary folder, and every instance starts
// on a copy of it.
QString base_modele(const OptionsInstance& o) {
    const QFileInfo binaire(QStringLiteral(MIREVO_INSTANCE_BIN));
    // One folder per build of the instance (several work trees may share the machine).
    const QString empreinte = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(binaire.absoluteFilePath()), QCryptographicHash::Sha256)
            .toHex()
            .left(12));
    const QString dossier =
        QDir::tempPath() + QStringLiteral("/mirevo-instance-modeles-%1-%2").arg(::getuid()).arg(empreinte);
    QDir().mkpath(dossier);
    ::chmod(QFile::encodeName(dossier).constData(), 0700);
    const QString cle = QStringLiteral("%1-%2-%3-%4-%5")
                            .arg(o.eleves)
                            .arg(o.graine ? QString::number(*o.graine) : QStringLiteral("g"))
                            .arg(QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate))
                            .arg(binaire.lastModified().toMSecsSinceEpoch())
                            .arg(binaire.size());
    const QString chemin = dossier + QStringLiteral("/") + cle + QStringLiteral(".sqlite3");
    if (QFile::exists(chemin)) return chemin;

    // Tests started together need the same model: one process seeds it, the others wait for it
    // (several seedings side by side each took minutes on a busy machine).
    QLockFile verrou(dossier + QStringLiteral("/") + cle + QStringLiteral(".verrou"));
    verrou.setStaleLockTime(DELAI_SEMIS_MS + 60000);
    if (!verrou.tryLock(DELAI_SEMIS_MS + 30000))
        throw Erreur(QStringLiteral("La base modèle de l'instance de démonstration est attendue en vain."));
    if (QFile::exists(chemin)) return chemin;

    // Models of another build of the instance, or older than two days, go.
    // (The lock files of this build are the waiting processes' own.)
    const QString construction =
        QStringLiteral("-%1-%2").arg(binaire.lastModified().toMSecsSinceEpoch()).arg(binaire.size());
    for (const QFileInfo& f : QDir(dossier).entryInfoList(QDir::Files)) {
        const bool de_cette_construction = f.fileName().endsWith(construction + QStringLiteral(".sqlite3")) ||
                                           f.fileName().endsWith(construction + QStringLiteral(".verrou"));
        if (!de_cette_construction || f.lastModified().secsTo(QDateTime::currentDateTime()) > 2 * 86400)
            QFile::remove(f.filePath());
    }

    QTemporaryDir atelier(dossier + QStringLiteral("/atelier-XXXXXX"));
    const QString provisoire = atelier.filePath(QStringLiteral("modele.sqlite3"));
    QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--base"), provisoire};
    if (o.eleves > 0) arguments << QStringLiteral("--eleves") << QString::number(o.eleves);
    if (o.graine) arguments << QStringLiteral("--graine") << QString::number(*o.graine);
    QProcess processus;
    lancer(processus, arguments, DELAI_SEMIS_MS);
    processus.terminate();
    if (!processus.waitForFinished(10000) || processus.exitCode() != 0 || !QFile::exists(provisoire)) {
        processus.kill();
        processus.waitForFinished(5000);
        throw Erreur(QStringLiteral("La base modèle de l'instance de démonstration n'a pas pu être faite."));
    }
    // Made whole, then named: another process copies either nothing or all of it.
    if (::rename(QFile::encodeName(provisoire).constData(), QFile::encodeName(chemin).constData()) != 0 &&
        !QFile::exists(chemin))
        throw Erreur(QStringLiteral("La base modèle de l'instance de démonstration n'a pas pu être rangée."));
    return chemin;
}

}  // namespace

InstanceDemo::InstanceDemo(OptionsInstance options) : options_(std::move(options)) {
    // The port first: a restart names the one chosen by the system.
    QStringList arguments = {
        QStringLiteral("--port"),        QStringLiteral("0"),  QStringLiteral("--base"),         base(),
        QStringLiteral("--identifiant"), options_.identifiant, QStringLiteral("--mot-de-passe"), options_.mot_de_passe,
        QStringLiteral("--pilotage")};
    if (options_.duree_jeton_s > 0)
        arguments << QStringLiteral("--duree-jeton") << QString::number(options_.duree_jeton_s);
    if (options_.latence_ms > 0) arguments << QStringLiteral("--latence") << QString::number(options_.latence_ms);
    if (options_.panne_5xx > 0)
        arguments << QStringLiteral("--panne-5xx") << QString::number(options_.panne_5xx, 'g', 17);
    if (options_.coupure > 0) arguments << QStringLiteral("--coupure") << QString::number(options_.coupure, 'g', 17);
    if (options_.graine) arguments << QStringLiteral("--graine") << QString::number(*options_.graine);
    if (options_.autres.isEmpty()) {
        if (!QFile::copy(base_modele(options_), base()))
            throw Erreur(QStringLiteral("La base de l'instance de démonstration n'a pas pu être copiée."));
        QFile::setPermissions(base(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        if (options_.eleves > 0) arguments << QStringLiteral("--eleves") << QString::number(options_.eleves);
        arguments << options_.autres;
    }
    arguments_ = arguments.mid(2);
    port_ = lancer(processus_, arguments, options_.autres.isEmpty() ? DELAI_DEMARRAGE_MS : DELAI_SEMIS_MS);
}

InstanceDemo::~InstanceDemo() {
    if (processus_.state() != QProcess::NotRunning) arreter();
}

QString InstanceDemo::adresse() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QString InstanceDemo::racine_api() const { return adresse() + QStringLiteral("/api/v1"); }

QString InstanceDemo::base() const { return dossier_.fichier(QStringLiteral("instance.sqlite3")); }

InstanceDemo::Reponse InstanceDemo::appeler(const QString& methode, const QString& chemin, const Json& corps,
                                            const QString& jeton) const {
    auto c = client(port_);
    httplib::Headers entetes = {{"X-Client", "bureau"}, {"X-Client-Version", "0.26.0"}};
    if (!jeton.isEmpty()) entetes.emplace("Authorization", "Bearer " + jeton.toStdString());
    const std::string chemin_complet = "/api/v1" + chemin.toStdString();
    const std::string texte = corps.is_null() ? std::string() : json::compact(corps);
    const std::string verbe = methode.toUpper().toStdString();
    httplib::Result r = [&] {
        if (verbe == "GET") return c.Get(chemin_complet.c_str(), entetes);
        if (verbe == "POST") return c.Post(chemin_complet.c_str(), entetes, texte, "application/json");
        if (verbe == "PATCH") return c.Patch(chemin_complet.c_str(), entetes, texte, "application/json");
        if (verbe == "PUT") return c.Put(chemin_complet.c_str(), entetes, texte, "application/json");
        return c.Delete(chemin_complet.c_str(), entetes, texte, "application/json");
    }();
    Reponse rep;
    if (!r) return rep;
    rep.statut = r->status;
    rep.corps = QByteArray::fromStdString(r->body);
    if (auto v = json::lire(rep.corps)) rep.json = std::move(*v);
    return rep;
}

Json InstanceDemo::connexion() const { return connexion(options_.identifiant, options_.mot_de_passe); }

Json InstanceDemo::connexion(const QString& identifiant, const QString& mot_de_passe) const {
    const Reponse r = appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                              Json{{"username", json::utf8(identifiant)}, {"password", json::utf8(mot_de_passe)}});
    if (r.statut != 200 || !r.json.is_object() || !r.json.contains("access"))
        throw Erreur(QStringLiteral("Connexion à l'instance de démonstration refusée (statut %1).").arg(r.statut));
    return r.json;
}

QString InstanceDemo::jeton() const { return json::chaine(connexion()["access"]); }

QString InstanceDemo::jeton(const QString& identifiant, const QString& mot_de_passe) const {
    return json::chaine(connexion(identifiant, mot_de_passe)["access"]);
}

void InstanceDemo::piloter(const QString& chemin, const Json& corps) const {
    auto c = client(port_);
    const auto r = c.Post(chemin.toStdString().c_str(), json::compact(corps), "application/json");
    if (!r || r->status != 200)
        throw Erreur(QStringLiteral("L'instance de démonstration refuse la commande %1.").arg(chemin));
}

Json InstanceDemo::creer_compte(const Json& corps) const {
    auto c = client(port_);
    const auto r = c.Post("/pilotage/comptes/", json::compact(corps), "application/json");
    if (!r || r->status != 200) throw Erreur(QStringLiteral("L'instance de démonstration refuse le compte demandé."));
    return json::lire(r->body).value_or(Json());
}

std::vector<std::string> InstanceDemo::routes() const {
    auto c = client(port_);
    const auto r = c.Get("/pilotage/routes/");
    if (!r || r->status != 200) throw Erreur(QStringLiteral("L'instance de démonstration ne donne pas ses routes."));
    std::vector<std::string> routes;
    const Json lu = json::lire(r->body).value_or(Json());
    if (lu.is_object() && lu.contains("routes"))
        for (const Json& route : lu["routes"])
            if (route.is_string()) routes.push_back(route.get<std::string>());
    return routes;
}

void InstanceDemo::poser_pannes(int latence_ms, double panne_5xx, double coupure) const {
    piloter(QStringLiteral("/pilotage/pannes/"),
            Json{{"latence_ms", latence_ms}, {"panne_5xx", panne_5xx}, {"coupure", coupure}});
}

void InstanceDemo::poser_taille_page(int lignes) const {
    piloter(QStringLiteral("/pilotage/pages/"), Json{{"taille", lignes}});
}

void InstanceDemo::couper_l_instantane(int lignes, const QString& ressource) const {
    piloter(QStringLiteral("/pilotage/pannes/"),
            Json{{"coupure_flux_lignes", lignes}, {"coupure_flux_ressource", json::utf8(ressource)}});
}

void InstanceDemo::finir_apres_la_prochaine_ecriture() const {
    piloter(QStringLiteral("/pilotage/pannes/"), Json{{"fin_apres_ecriture", true}});
}

void InstanceDemo::avancer_horloge(qint64 ms) const {
    piloter(QStringLiteral("/pilotage/horloge/"), Json{{"avancer_ms", ms}});
}

QDateTime InstanceDemo::horloge() const {
    auto c = client(port_);
    const auto r = c.Post("/pilotage/horloge/", json::compact(Json{{"avancer_ms", 0}}), "application/json");
    const auto corps = r && r->status == 200 ? json::lire(r->body) : std::nullopt;
    if (!corps || !corps->is_object() || !(*corps)["maintenant"].is_string())
        throw Erreur(QStringLiteral("L'instance de démonstration ne donne pas son heure."));
    // "YYYY-MM-DDTHH:MM:SS.ffffffZ": the seconds are enough.
    return QDateTime::fromString(json::chaine((*corps)["maintenant"]).left(19) + QLatin1Char('Z'), Qt::ISODate);
}

void InstanceDemo::refuser_l_ecriture(const QString& ressource, int rang, const QString& detail) const {
    piloter(QStringLiteral("/pilotage/ecritures/refuser/"),
            Json{{"ressource", json::utf8(ressource)}, {"rang", rang}, {"detail", json::utf8(detail)}});
}

void InstanceDemo::expirer_les_jetons() const { piloter(QStringLiteral("/pilotage/jetons/expirer/"), Json::object()); }

int InstanceDemo::requetes_en_cours() const {
    auto c = client(port_);
    const auto r = c.Get("/sante/");
    if (!r || r->status != 200) return -1;
    const auto v = json::lire(r->body);
    return v && v->is_object() ? static_cast<int>(v->value("en_cours", -1)) : -1;
}

long long InstanceDemo::requetes_servies() const {
    auto c = client(port_);
    const auto r = c.Get("/sante/");
    if (!r || r->status != 200) return -1;
    const auto v = json::lire(r->body);
    return v && v->is_object() ? static_cast<long long>(v->value("servies", -1LL)) : -1;
}

int InstanceDemo::arreter() {
    if (processus_.state() == QProcess::NotRunning)
        return processus_.exitStatus() == QProcess::NormalExit ? processus_.exitCode() : -1;
    processus_.terminate();
    if (!processus_.waitForFinished(10000)) {
        processus_.kill();
        processus_.waitForFinished(5000);
        return -1;
    }
    return processus_.exitStatus() == QProcess::NormalExit ? processus_.exitCode() : -1;
}

void InstanceDemo::redemarrer() {
    arreter();
    // The listening socket binds with address reuse; should the port still be held for a
    // moment (another process took it meanwhile), a few more tries within a short time.
    const QStringList arguments = QStringList{QStringLiteral("--port"), QString::number(port_)} + arguments_;
    const QDeadlineTimer echeance(3000);
    for (;;) {
        int port = 0;
        try {
            port = lancer(processus_, arguments);
        } catch (const Erreur&) {
            if (processus_.state() != QProcess::NotRunning || echeance.hasExpired()) throw;
            QThread::msleep(100);
            continue;
        }
        if (port != port_) {
            arreter();
            throw Erreur(QStringLiteral("L'instance de démonstration est revenue sur le port %1 au lieu du %2.")
                             .arg(port)
                             .arg(port_));
        }
        return;
    }
}

}  // namespace soutien

namespace soutien {

std::vector<Json> InstanceDemo::lignes(const QString& ressource) const {
    const Json page =
        appeler(QStringLiteral("GET"), QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1000"),
                nullptr, jeton())
            .json;
    std::vector<Json> r;
    for (const Json& l : valeurs::champ(page, "results")) r.push_back(l);
    return r;
}

Json classe_ouverte(const InstanceDemo& instance, const QString& jeton) {
    std::set<std::string> closes;
    for (const Json& a : instance.appeler("GET", "/ressources/annees-scolaires/?taille=1000", nullptr, jeton)
                             .json.value("results", Json::array()))
        if (a.value("cloturee", false)) closes.insert(a.value("id", ""));
    for (const Json& c : instance.appeler("GET", "/ressources/classes/?taille=1000", nullptr, jeton)
                             .json.value("results", Json::array()))
        if (!closes.count(c.value("annee_scolaire", ""))) return c;
    return Json();
}

}  // namespace soutien
