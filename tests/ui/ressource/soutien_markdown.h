// CTest label: markdown
// What the preview's tests share: the demo school's « Chapitres » screen in a whole workspace, its
// « Nouveau » form open, the form's first Markdown field reached by Tab, and the gestures of a
// person (keys typed where the keyboard is, the « Aperçu » toggle pressed by its key); and readers
// of what the preview's document holds (its formula images, their formats and their pictures).
#pragma once

#include "soutien/banc_des_parcours.h"

#include "ui/kit/dessin_formules.h"
#include "ui/kit/markdown.h"
#include "ui/ressource/formulaire.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

namespace soutien_markdown {

using parcours::attendre;
using parcours::clavier;

// One image of the preview's document, as laid out.
struct ImageMontree {
    QString nom;
    int bloc = 0;  // the paragraph's rank
    QTextImageFormat format;
    Qt::Alignment alignement;  // the paragraph's
    QImage image;              // what the document got for it
};

inline std::vector<ImageMontree> images_de(const markdown::ApercuMarkdown& apercu) {
    std::vector<ImageMontree> images;
    int rang = 0;
    for (QTextBlock b = apercu.document()->begin(); b.isValid(); b = b.next(), ++rang)
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QTextImageFormat image = f.toImageFormat();
            const QVariant dessin = apercu.document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
            images.push_back({image.name(), rang, image, b.blockFormat().alignment(), dessin.value<QImage>()});
        }
    return images;
}

// The paragraphs of the preview, as plain text.
inline QStringList paragraphes_de(const markdown::ApercuMarkdown& apercu) {
    QStringList p;
    for (QTextBlock b = apercu.document()->begin(); b.isValid(); b = b.next()) p << b.text();
    return p;
}

// Types `texte` where the keyboard is, one key at a time (a character outside ASCII as a key
// without a code, with its text).
inline void taper(const QString& texte, QWidget* cible = nullptr) {
    for (const QChar c : texte) {
        const char16_t code = c.toUpper().unicode();
        Qt::Key touche = code < 0x80 ? static_cast<Qt::Key>(code) : Qt::Key_unknown;
        if (c == QLatin1Char('\n')) touche = Qt::Key_Return;
        QTest::sendKeyEvent(QTest::Click, cible ? cible : QApplication::focusWidget(), touche,
                            c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c), Qt::NoModifier);
    }
}

// Everything in the focused editor selected and erased by the keyboard.
inline void effacer() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
}

inline formulaire::FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (formulaire::FormulaireRessource* f : fenetre.findChildren<formulaire::FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

// The head of the demo school on the « Chapitres » screen, its « Nouveau » form open, the
// keyboard in the form's first Markdown field (« Objectifs »).
struct FormulaireChapitre {
    parcours::Poste poste;
    formulaire::FormulaireRessource* formulaire = nullptr;
    formulaire::ChampMarkdown* champ = nullptr;
    std::string arret;  // the step that failed, empty when the field has the keyboard

    explicit FormulaireChapitre(QSize taille = {1280, 800}) {
        espace::Espace& e = *poste.e;
        e.resize(taille);
        QApplication::processEvents();
        // The demo head's navigation lists no syllabus screen (the palette offers none either): the
        // workspace is asked to show the one it built for the resource.
        if (!e.a_l_ecran(QStringLiteral("r:chapitres"))) {
            arret = "the workspace has no « Chapitres » screen";
            return;
        }
        e.aller_a(QStringLiteral("r:chapitres"));
        attendre([&] { return e.code_courant() == QStringLiteral("r:chapitres"); });
        QPushButton* nouveau = nullptr;
        attendre([&] {
            for (QPushButton* b : e.findChildren<QPushButton*>())
                if (b->isVisible() && b->isEnabled() && b->text() == QStringLiteral("Nouveau")) nouveau = b;
            return nouveau != nullptr;
        });
        if (!nouveau) {
            arret = "no « Nouveau »";
            return;
        }
        parcours::cliquer(nouveau);
        attendre([&] { return formulaire_montre(e) != nullptr; });
        formulaire = formulaire_montre(e);
        if (!formulaire) {
            arret = "no form shown";
            return;
        }
        const auto champs = formulaire->findChildren<formulaire::ChampMarkdown*>();
        if (champs.isEmpty()) {
            arret = "no Markdown field";
            return;
        }
        if (!clavier())
            arret = "no widget has the keyboard";
        else if (aller_a(champs.front()->saisie))
            champ = champs.front();
        else
            arret = "Tab never reaches the field";
    }

    // Tab (at most 40 times) until `cible` has the keyboard; true when it has.
    static bool aller_a(QWidget* cible) {
        for (int i = 0; i < 40 && clavier() && clavier() != cible; ++i) QTest::keyClick(clavier(), Qt::Key_Tab);
        return clavier() == cible;
    }

    // From the editor, the « Aperçu » toggle pressed by its key (Tab, Space), then the keyboard
    // back at the end of the editor's text (Shift+Tab, Ctrl+End).
    void basculer() {
        QTest::keyClick(clavier(), Qt::Key_Tab);
        QTest::keyClick(clavier(), Qt::Key_Space);
        QTest::keyClick(clavier(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(clavier(), Qt::Key_End, Qt::ControlModifier);
    }
};

}  // namespace soutien_markdown
