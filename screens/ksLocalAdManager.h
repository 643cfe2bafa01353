#pragma once

// The house advertisements' activation counter. Until the advertisements exist it names none.
class ksLocalAdManager {
public:
    static ksLocalAdManager& sharedInstance();

    // The advertisement to show at this activation; 0 for none.
    int getAdNumber() { return 0; }
};
