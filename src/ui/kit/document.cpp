#include "ui/kit/document.h"

#include "api/client.h"
#include "stockage/config.h"
#include "socle/erreurs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace document {

QString nom_de_fichier(const QString& texte) {
    static const QRegularExpression autres(QStringLiteral("[^\\p{L}\\p{N}_\\-. ]+"));
    static const QRegularExpression tirets(QStringLiteral("-{2,}"));
    QString t = texte;
    t.remove(autres);
    t = t.trimmed();
    t.replace(QLatin1Char(' '), QLatin1Char('-'));
    t.replace(tirets, QStringLiteral("-"));
    if (t.isEmpty()) t = QStringLiteral("document");
    return t + QStringLiteral(".pdf");
}

QString dossier_des_documents(const QString& dossier, const QString& compte) {
    QString d = QDir(dossier).filePath(QStringLiteral("documents"));
    if (!compte.isEmpty()) d = QDir(d).filePath(config::empreinte_du_compte(compte));
    return d;
}

QString nom_de_la_copie(const QString& chemin, const QString& ecole) {
    const QString cle = ecole.isEmpty() ? chemin : ecole + QLatin1Char('\n') + chemin;
    const QByteArray empreinte = QCryptographicHash::hash(cle.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("document-") + QString::fromLatin1(empreinte.left(32)) + QStringLiteral(".pdf");
}

namespace {

// Creates the folder and each missing parent user-only.
void creer_le_dossier(const QString& dossier) {
    QDir d(dossier);
    if (d.exists()) return;
    QStringList a_creer;
    for (QDir p(dossier); !p.exists(); p = QDir(QFileInfo(p.absolutePath()).path())) {
        a_creer.prepend(p.absolutePath());
        if (p.isRoot()) break;
    }
    for (const QString& chemin : a_creer) {
        if (!QDir().mkdir(chemin) && !QDir(chemin).exists())
            throw FichierIllisible(QStringLiteral("Le dossier des documents ne peut pas être créé."));
        QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

}  // namespace

QString obtenir(api::client::ClientApi& client, const QString& dossier, const QString& chemin, const QString& compte,
                const QString& ecole) {
    const QString dossier_ = dossier_des_documents(dossier, compte);
    const QString cible = QDir(dossier_).filePath(nom_de_la_copie(chemin, ecole));
    QByteArray octets;
    try {
        octets = client.telecharger(chemin);
    } catch (const HorsLigne&) {
        if (QFileInfo::exists(cible)) return cible;
        throw;
    }
    if (!octets.startsWith("%PDF-")) throw Erreur(PAS_UN_PDF);
    creer_le_dossier(dossier_);
    config::ecrire_atomique(cible, octets);
    QFile::setPermissions(cible, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return cible;
}

QString ouvrir(QWidget* parent, api::client::ClientApi* client, const QString& dossier, const QString& chemin,
               const QString& titre, const QString& compte, const QString& ecole) {
    QString fichier;
    try {
        if (!client) throw HorsLigne(HORS_LIGNE);
        fichier = obtenir(*client, dossier, chemin, compte, ecole);
    } catch (const HorsLigne&) {
        // Without a client at all, a kept copy still opens.
        const QString copie =
            QDir(dossier_des_documents(dossier, compte)).filePath(nom_de_la_copie(chemin, ecole));
        if (!QFileInfo::exists(copie)) return HORS_LIGNE;
        fichier = copie;
    } catch (const ErreurApi& erreur) {
        const Json& corps = erreur.corps;
        QString message = erreur.message();
        if (corps.is_object()) {
            for (const char* cle : {"message", "detail"}) {
                const auto it = corps.find(cle);
                if (it != corps.end() && it->is_string() && !it->get<std::string>().empty()) {
                    message = QString::fromStdString(it->get<std::string>());
                    break;
                }
            }
        }
        return PREFIXE_REPONSE + message;
    } catch (const Erreur& erreur) {
        return erreur.message();
    }
    auto* apercu = new ApercuPdf(fichier, titre, parent);
    apercu->open();
    return QString();
}

ApercuPdf::ApercuPdf(const QString& fichier_, const QString& titre_, QWidget* parent)
    : modale::Page(titre_, QString(), parent, LARGEUR_APERCU), fichier(fichier_) {
    setObjectName(QStringLiteral("ApercuPdf"));
    resize(LARGEUR_APERCU, 900);
    pdf = new QPdfDocument(this);
    pdf->load(fichier);
    if (sous_titre) {
        const int n = pages();
        sous_titre->setText(QString::number(n) + (n > 1 ? QStringLiteral(" pages") : QStringLiteral(" page")));
        sous_titre->show();
    }
    vue = new QPdfView(this);
    vue->setObjectName(QStringLiteral("VuePdf"));
    vue->setPageMode(QPdfView::PageMode::MultiPage);
    vue->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    vue->setDocument(pdf);
    vue->setMinimumHeight(360);
    corps->addWidget(vue, 1);
    bouton_fermer = bouton(QStringLiteral("Fermer"), QString(), true);
    connect(bouton_fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer sous…"));
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer_sous(); });
    bouton_imprimer = bouton(QStringLiteral("Imprimer"), QStringLiteral("principal"));
    connect(bouton_imprimer, &QPushButton::clicked, this, [this] { imprimer(); });
}

int ApercuPdf::pages() const { return pdf && pdf->status() == QPdfDocument::Status::Ready ? pdf->pageCount() : 0; }

void ApercuPdf::enregistrer_sous() {
    const QString depart = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                               .filePath(nom_de_fichier(titre ? titre->text() : windowTitle()));
    const QString cible =
        modale::fichier_a_enregistrer(this, QStringLiteral("Enregistrer sous…"), depart, QStringLiteral("PDF (*.pdf)"));
    if (cible.isEmpty()) return;
    QFile source(fichier);
    if (!source.open(QIODevice::ReadOnly)) {
        dire(QStringLiteral("Ce document ne se relit plus sur ce poste."), QStringLiteral("erreur"));
        return;
    }
    try {
        config::ecrire_atomique(cible, source.readAll());
        dire(QStringLiteral("Enregistré : ") + QFileInfo(cible).fileName(), QStringLiteral("info"));
    } catch (const Erreur& erreur) {
        dire(erreur.message(), QStringLiteral("erreur"));
    }
}

void ApercuPdf::imprimer() {
    QPrinter imprimante(QPrinter::HighResolution);
    QPrintDialog dialogue(&imprimante, this);
    if (modale::executer(dialogue) != QDialog::Accepted) return;
    QPainter peintre;
    if (!peintre.begin(&imprimante)) {
        dire(QStringLiteral("L'imprimante ne répond pas."), QStringLiteral("erreur"));
        return;
    }
    const QRect zone = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    for (int p = 0; p < pages(); ++p) {
        if (p > 0) imprimante.newPage();
        const QSizeF taille = pdf->pagePointSize(p);
        QSize cible = zone.size();
        if (taille.width() > 0 && taille.height() > 0)
            cible = (taille * (static_cast<double>(zone.width()) / taille.width())).toSize();
        peintre.drawImage(QPoint(0, 0), pdf->render(p, cible));
    }
    peintre.end();
}

}  // namespace document
