/*
 * Shows an app window holding one page with a title and a button, for tests that drive time by
 * hand. The base set-up runs first, and the window is then built, shown and left to settle. Tests
 * act on the button and call advance() to move time.
 */
#pragma once

#include "support/holiday_harness.h"

#include "framework/app_window.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

/// An app window (1280 × 720) showing a page with one button, on the manual clock.
class WindowFixture : public testsupport::HolidayHarness {
protected:
    void SetUp() override
    {
        HolidayHarness::SetUp();
        window = std::make_unique<fw::AppWindow>();
        auto *page = new QWidget;
        // A plain QWidget paints its palette's window colour only with this on.
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
        page->setPalette(palette);
        auto *layout = new QVBoxLayout(page);
        auto *title = new QLabel(QStringLiteral("发现 · Главная"));
        QFont font = title->font();
        font.setPixelSize(28);
        title->setFont(font);
        title->setStyleSheet(QStringLiteral("color: #1E293B"));
        layout->addWidget(title, 0, Qt::AlignHCenter);
        button = new QPushButton(QStringLiteral("开始学习"));
        button->setMinimumSize(240, 56);
        layout->addWidget(button, 0, Qt::AlignCenter);
        window->routeHost()->addWidget(page);
        window->resize(1280, 720);
        window->show();
        atTearDown([this] {
            // The window goes first, so that events queued by its destruction still run within
            // this test.
            window.reset();
            testsupport::spinEvents(0);
        });
        testsupport::spinEvents(0);
    }

    /// Moves the manual clock on and lets deferred deletes run.
    void advance(qint64 ms)
    {
        clock->clock.advance(ms);
        // Deferred deletes wait for a return to the event loop, which a test body does not make,
        // so they are flushed by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::spinEvents(0);
    }

    QPushButton *button = nullptr;
};
