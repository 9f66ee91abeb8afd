#include "ui/kit/logo.h"

#include "api/client.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "socle/valeurs.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QGuiApplication>
#include <QSvgRenderer>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace logo {

namespace {

const QString NOM_DU_PRODUIT = QStringLiteral("Mirevo Ostrane");

// What one logo download collects while curl runs it (on the request's worker thread).
struct Reception {
    qint64 plafond = api::client::PLAFOND_IMAGE;
    qint64 delai_ms = 2000;
    QByteArray corps;
    bool trop = false;
    QElapsedTimer silence;  // since bytes last moved
    bool recu = false;      // a header or a body byte arrived
};

bool annonce_trop(const QByteArray& ligne, qint64 plafond) {
    const qsizetype deux_points = ligne.indexOf(':');
    if (deux_points < 0) return false;
    if (ligne.left(deux_points).trimmed().toLower() != "content-length") return false;
    const QByteArray valeur = ligne.mid(deux_points + 1).trimmed();
    if (valeur.isEmpty() || !std::all_of(valeur.begin(), valeur.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Longer than the cap's own digits is larger than the cap, whatever it reads as.
    if (valeur.size() > 18) return true;
    return valeur.toLongLong() > plafond;
}

size_t sur_entete(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* r = static_cast<Reception*>(utilisateur);
    const size_t n = taille * nombre;
    r->silence.restart();
    r->recu = true;
    if (annonce_trop(QByteArray(donnees, static_cast<qsizetype>(n)), r->plafond)) {
        r->trop = true;
        return 0;
    }
    return n;
}

size_t sur_donnees(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* r = static_cast<Reception*>(utilisateur);
    const size_t n = taille * nombre;
    r->silence.restart();
    r->recu = true;
    // Counted after decoding: curl hands over the decoded bytes.
    if (r->corps.size() + static_cast<qint64>(n) > r->plafond) {
        r->trop = true;
        return 0;
    }
    r->corps.append(donnees, static_cast<qsizetype>(n));
    return n;
}

struct Issue {
    long statut = 0;
    QByteArray corps;
};

// One GET on a handle of its own, created and closed here. Throws nothing: a failure is an
// empty issue.
Issue telecharger(const QByteArray& url, double delai) {
    Issue issue;
    CURL* c = curl_easy_init();
    if (!c) return issue;
    Reception r;
    r.delai_ms = static_cast<qint64>(delai * 1000.0);
    r.silence.start();
    const long delai_ms = static_cast<long>(r.delai_ms);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, MAX_REDIRECTIONS);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#if defined(_WIN32)
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl decodes
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, delai_ms);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &sur_entete);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &sur_donnees);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r);
    // Driven step by step so that a silence of `delai` ends the transfer within a tenth of a
    // second: connecting is bounded by curl, every later silence here.
    CURLM* pilote = curl_multi_init();
    if (!pilote) {
        curl_easy_cleanup(c);
        return issue;
    }
    curl_multi_add_handle(pilote, c);
    bool abandonne = false;
    bool relie = false;
    int actifs = 1;
    while (actifs > 0) {
        if (curl_multi_perform(pilote, &actifs) != CURLM_OK) {
            abandonne = true;
            break;
        }
        if (actifs == 0) break;
        if (!relie) {
            curl_off_t pret = 0;
            curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pret);
            if (pret > 0 || r.recu) {
                relie = true;
                r.silence.restart();
            }
        } else if (r.silence.elapsed() > r.delai_ms) {
            abandonne = true;
            break;
        }
        curl_multi_poll(pilote, nullptr, 0, 100, nullptr);
    }
    CURLcode rc = CURLE_OPERATION_TIMEDOUT;
    int restants = 0;
    while (CURLMsg* message = curl_multi_info_read(pilote, &restants)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == c) rc = message->data.result;
    }
    if (abandonne) rc = CURLE_OPERATION_TIMEDOUT;
    long statut = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
    curl_multi_remove_handle(pilote, c);
    curl_multi_cleanup(pilote);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK || r.trop) return issue;
    issue.statut = statut;
    issue.corps = std::move(r.corps);
    return issue;
}

void initialiser_curl() {
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QString fichier_du_produit(bool sombre) {
    return RESSOURCES + (sombre ? QStringLiteral("/mirevo-logo-dark-ui.svg") : QStringLiteral("/mirevo-logo.svg"));
}

double echelle_des_ecrans() {
    const double echelle = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return echelle > 0 ? echelle : 1.0;
}

QPixmap depuis_svg(const QString& chemin, int hauteur, double echelle) {
    theme::charger_ressources();
    QSvgRenderer dessin(chemin);
    if (!dessin.isValid() || hauteur <= 0) return QPixmap();
    const QSizeF defaut = dessin.defaultSize();
    if (defaut.height() <= 0) return QPixmap();
    if (echelle <= 0) echelle = echelle_des_ecrans();
    // Drawn from the vector at the screen's scale, in device pixels: sharp at 2 as at 1.
    const int largeur = std::max<long long>(1, valeurs::arrondi_entier(hauteur * defaut.width() / defaut.height()));
    const int largeur_px = std::max<long long>(1, valeurs::arrondi_entier(largeur * echelle));
    const int hauteur_px = std::max<long long>(1, valeurs::arrondi_entier(hauteur * echelle));
    QImage image(largeur_px, hauteur_px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    dessin.render(&peintre, QRectF(0, 0, largeur_px, hauteur_px));
    peintre.end();
    image.setDevicePixelRatio(echelle);
    return QPixmap::fromImage(image);
}

QPixmap depuis_le_reseau(const QString& url, int hauteur, double delai) {
    try {
        const QString bas = url.toLower();
        if (!bas.startsWith(QLatin1String("https://")) && !bas.startsWith(QLatin1String("http://"))) return QPixmap();
        if (hauteur <= 0) return QPixmap();
        initialiser_curl();
        const QByteArray adresse = url.toUtf8();
        const Issue issue = api::client::attendre([&adresse, delai] { return telecharger(adresse, delai); });
        if (issue.statut == 0 || issue.statut >= 400 || issue.corps.isEmpty()) return QPixmap();
        QBuffer tampon;
        tampon.setData(issue.corps);
        tampon.open(QIODevice::ReadOnly);
        QImageReader lecteur(&tampon);
        lecteur.setDecideFormatFromContent(true);
        const QImage image = lecteur.read();
        if (image.isNull() || image.height() <= 0) return QPixmap();
        return QPixmap::fromImage(image.scaledToHeight(hauteur, Qt::SmoothTransformation));
    } catch (...) {
        // A missing image or a slow server never keeps anyone from signing in.
        return QPixmap();
    }
}

QPixmap icone(const QString& nom, const QString& couleur, int taille) {
    theme::charger_ressources();
    if (nom.isEmpty() || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\'))) return QPixmap();
    const QString chemin = ICONES + QLatin1Char('/') + nom + QStringLiteral(".svg");
    if (!QFileInfo(chemin).isFile()) return QPixmap();
    const QPixmap glyphe = depuis_svg(chemin, taille);
    if (glyphe.isNull()) return QPixmap();
    QImage teinte(glyphe.size(), QImage::Format_ARGB32_Premultiplied);
    teinte.setDevicePixelRatio(glyphe.devicePixelRatio());
    teinte.fill(Qt::transparent);
    QPainter peintre(&teinte);
    peintre.drawPixmap(0, 0, glyphe);
    peintre.setCompositionMode(QPainter::CompositionMode_SourceIn);
    peintre.fillRect(teinte.rect(), widgets::couleur(couleur));
    peintre.end();
    return QPixmap::fromImage(teinte);
}

QIcon icone_rail(const QString& nom, const QString& repos, const QString& actif, int taille) {
    const QPixmap au_repos = icone(nom, repos, taille);
    if (au_repos.isNull()) return QIcon();
    QIcon resultat;
    resultat.addPixmap(au_repos, QIcon::Normal, QIcon::Off);
    const QPixmap active = icone(nom, actif, taille);
    if (!active.isNull()) resultat.addPixmap(active, QIcon::Normal, QIcon::On);
    return resultat;
}

QLabel* logo(const std::optional<api::instance::Marque>& marque, bool sombre, int hauteur, QWidget* parent) {
    QPixmap image;
    if (marque && !marque->logo.isEmpty()) image = depuis_le_reseau(marque->logo, hauteur);
    if (image.isNull()) image = depuis_svg(fichier_du_produit(sombre), hauteur);
    const QString nom = marque && !marque->nom.isEmpty() ? marque->nom : NOM_DU_PRODUIT;
    auto* etiquette = new QLabel(parent);
    etiquette->setAlignment(Qt::AlignCenter);
    etiquette->setTextFormat(Qt::PlainText);
    if (!image.isNull()) {
        etiquette->setPixmap(image);
    } else {
        etiquette->setText(nom);
        etiquette->setObjectName(QStringLiteral("TitrePage"));
    }
    etiquette->setAccessibleName(nom);
    return etiquette;
}

}  // namespace logo
